/*
 * Holds the page entries and animates the change between two of them with still pictures. Each
 * change settles a running transition and edits entries_, then either finishes at once or lets the
 * overlay paint two snapshots until the animation stops. Both ways end in finishTransition, which
 * drops the pictures, deletes the pages that left and shows the top one. During the animation the
 * real top page already lies in place under the overlay.
 */
#include "app/router/PageStack.h"

#include <QLayout>
#include <QPainter>

#include "core/ui/images/WidgetSnapshot.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

class PageStack::Overlay : public QWidget {
 public:
  explicit Overlay(PageStack* owner) : QWidget(owner), owner_(owner) { hide(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), theme().surface);
    // Runs from 0 to 1 when a page enters and from 1 to 0 on a pop, so one frame function serves
    // both.
    const qreal t = owner_->animation_.currentValue().toReal();
    const TransitionFrame f = transitionFrame(owner_->playing_, t, QSizeF(size()));
    if (!owner_->belowPicture_.isNull()) p.drawPixmap(QPointF(f.belowOffsetX, 0), owner_->belowPicture_);
    if (owner_->enteringPicture_.isNull()) return;
    p.save();
    p.setOpacity(std::clamp<qreal>(f.opacity, 0, 1));
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Moving the origin to the centre and back makes the page turn and scale about its middle, not
    // its top left corner.
    p.translate(centre + f.offset);
    p.rotate(f.rotationDegrees);
    p.scale(f.scale, f.scale);
    p.translate(-centre);
    if (f.heightFactor < 1.0) {
      // The band opens from the middle: with height 800 and factor 0.5 it is 400 high and starts
      // at 200.
      const qreal band = height() * f.heightFactor;
      p.setClipRect(QRectF(0, (height() - band) / 2, width(), band));
    }
    p.drawPixmap(QPointF(0, 0), owner_->enteringPicture_);
    p.restore();
  }

 private:
  PageStack* owner_;
};

PageStack::PageStack(QWidget* parent) : QWidget(parent) {
  overlay_ = new Overlay(this);
  animation_.setParent(this);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  connect(&animation_, &QVariantAnimation::valueChanged, overlay_, qOverload<>(&QWidget::update));
  // Also when stopped before its end (tests settle animations that way).
  connect(&animation_, &QVariantAnimation::stateChanged, this, [this](QAbstractAnimation::State now) {
    if (now == QAbstractAnimation::Stopped) finishTransition();
  });
}

// Stopping a running animation calls finishTransition, which needs the members, so it has to
// happen before they are destroyed.
PageStack::~PageStack() { animation_.stop(); }

namespace {
QPixmap pictureOf(QWidget* page, QSize size) {
  if (!page || size.isEmpty()) return {};
  // A page that was never shown has neither its size nor an active layout; without these steps its
  // picture would show the children out of place.
  page->setGeometry(QRect(QPoint(0, 0), size));
  if (page->layout()) page->layout()->activate();
  return widgetSnapshot(page);
}
}  // namespace

// The new entry must already be in entries_. below may be null, which gives an empty picture, and
// the pages in removeAfter live until the transition ends.
void PageStack::enter(QWidget* below, std::vector<QPointer<QWidget>> removeAfter) {
  QWidget* entering = top();
  entering->setParent(this);
  entering->setGeometry(rect());
  const TransitionType type = entries_.back().transition;
  removeAfter_ = std::move(removeAfter);
  popping_ = false;
  const int duration = transitionDurationMs(type);
  // An animation that takes no time or cannot be seen is skipped, so the old pages are released at
  // once.
  if (duration == 0 || size().isEmpty() || !isVisible()) {
    finishTransition();
    return;
  }
  playing_ = type;
  belowPicture_ = pictureOf(below, size());
  enteringPicture_ = pictureOf(entering, size());
  showOnlyTop();
  overlay_->setGeometry(rect());
  overlay_->show();
  overlay_->raise();
  animation_.setDirection(QAbstractAnimation::Forward);
  animation_.setDuration(duration);
  animation_.start();
}

void PageStack::settle() {
  if (transitioning()) {
    // Jumps to the end value, 1 forward or 0 backward. Stopping runs finishTransition before this
    // returns, so the next change finds removeAfter_ and the pictures empty.
    animation_.setCurrentTime(animation_.direction() == QAbstractAnimation::Forward ? animation_.duration() : 0);
    animation_.stop();
  }
}

void PageStack::push(Entry entry) {
  settle();
  QWidget* below = top();
  entries_.push_back(std::move(entry));
  enter(below, {});
}

void PageStack::replaceAll(Entry entry) {
  settle();
  QWidget* below = top();
  std::vector<QPointer<QWidget>> old;
  for (auto& e : entries_) old.push_back(e.page);
  entries_.clear();
  entries_.push_back(std::move(entry));
  enter(below, std::move(old));
}

void PageStack::replaceTop(Entry entry) {
  settle();
  QWidget* below = top();
  std::vector<QPointer<QWidget>> old;
  // On an empty stack this works like a push.
  if (!entries_.empty()) {
    old.push_back(entries_.back().page);
    entries_.pop_back();
  }
  entries_.push_back(std::move(entry));
  enter(below, std::move(old));
}

bool PageStack::pop() {
  if (entries_.size() < 2) return false;
  settle();
  Entry leaving = entries_.back();
  entries_.pop_back();
  removeAfter_ = {leaving.page};
  const int duration = reverseDurationMs(leaving.transition);
  if (duration == 0 || size().isEmpty() || !isVisible()) {
    finishTransition();
    return true;
  }
  playing_ = leaving.transition;
  popping_ = true;
  // The leaving page takes the role of the entering one: played backward, its own entrance carries
  // it off the page below.
  enteringPicture_ = pictureOf(leaving.page, size());
  belowPicture_ = pictureOf(top(), size());
  showOnlyTop();
  overlay_->setGeometry(rect());
  overlay_->show();
  overlay_->raise();
  animation_.setDirection(QAbstractAnimation::Backward);
  animation_.setDuration(duration);
  // A backward run starts at the full duration: 300 ms counts from 300 down to 0.
  animation_.setCurrentTime(duration);
  animation_.start();
  return true;
}

void PageStack::finishTransition() {
  overlay_->hide();
  enteringPicture_ = QPixmap();
  belowPicture_ = QPixmap();
  popping_ = false;
  for (auto& page : removeAfter_) {
    // A null pointer means the page was deleted elsewhere. A page that is listed again is kept.
    if (!page || page == top()) continue;
    bool stillListed = false;
    for (const auto& e : entries_) stillListed = stillListed || e.page == page;
    // Deleted later, because the page's own handler or an observer may still be on the call stack.
    if (!stillListed) page->deleteLater();
  }
  removeAfter_.clear();
  showOnlyTop();
}

void PageStack::showOnlyTop() {
  QWidget* t = top();
  if (t) {
    t->setGeometry(rect());
    t->show();
    t->raise();
  }
  // A newly shown page takes the focus before the others hide: the focus of a hidden page would
  // otherwise fall to the window's first control, which then draws its ring unasked. An open
  // route keeps the focus it holds.
  if (t && t != focusedTop_) {
    // This runs at both the start and the end of a transition. Remembering the page gives it the
    // entry focus once, so focus the user has moved meanwhile stays.
    focusedTop_ = t;
    const ModalRoute* route = ModalRoute::topmost();
    if (!route || route->window() != window()) focusOnEntry(t);
  }
  for (const auto& e : entries_)
    if (e.page && e.page != t) e.page->hide();
  // Pages on their way out are no longer in entries_, so the loop above misses them.
  for (const auto& page : removeAfter_)
    if (page && page != t) page->hide();
  // Raising the top page put it over the overlay, which must cover it while the transition plays.
  if (overlay_->isVisible()) overlay_->raise();
}

void PageStack::resizeEvent(QResizeEvent*) {
  // Hidden pages are resized too, so they fit when a pop brings them back.
  for (const auto& e : entries_)
    if (e.page) e.page->setGeometry(rect());
  overlay_->setGeometry(rect());
}

}  // namespace tenvora
