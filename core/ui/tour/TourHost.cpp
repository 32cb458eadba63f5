/*
 * Runs a tour as a small state machine over page_, keys_ and index_. start() sets them and calls
 * showStep(), which skips keys without a shown target, sets the text, scrolls the target in and
 * places the bubble. next() advances and returns to showStep(), which calls end() once the keys
 * run out. Painting looks the target up again and recomputes the hole, so the overlay follows
 * scrolling and new layouts. end() also serves Escape and a page that is hidden or destroyed.
 */
#include "core/ui/tour/TourHost.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/tour/TourTarget.h"

namespace tenvora {
namespace {

constexpr qreal kTourBubbleRadius = 12;

// The text's card, drawn in the current theme's card colour.
class TourBubble final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme().outlineVariant, 1));
    p.setBrush(cardSurfaceColor());
    // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTourBubbleRadius, kTourBubbleRadius);
  }
};

QAbstractScrollArea* scrollAreaAround(QWidget* widget) {
  // The search begins at the parent, so a target that is itself a scroll area is moved by the area
  // around it.
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
  return nullptr;
}

}  // namespace

TourHost::TourHost(QWidget* root) : QWidget(root) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::StrongFocus);
  bubble_ = new TourBubble(this);
  auto* column = new QVBoxLayout(bubble_);
  column->setContentsMargins(14, 12, 14, 12);
  text_ = new TextView(QString(), textFont(TextRole::bodyMedium, 500), [] { return theme().onSurface; }, bubble_);
  text_->setWordWrap(true);
  column->addWidget(text_);
  scroll_ = new QVariantAnimation(this);
  scroll_->setDuration(kScrollInMs);
  scroll_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    // The bar may be destroyed during the animation, which clears the QPointer. The repaint below
    // keeps the hole on the moving target.
    if (scrollBar_) scrollBar_->setValue(v.toInt());
    update();
  });
  if (root) {
    // The overlay is in no layout, so it follows the root's size through this filter.
    root->installEventFilter(this);
    setGeometry(root->rect());
  }
  hide();
}

bool TourHost::start(QWidget* page, QStringList keys) {
  if (running() || !page) return false;
  page_ = page;
  keys_ = std::move(keys);
  index_ = 0;
  page->installEventFilter(this);
  pageGone_ = connect(page, &QObject::destroyed, this, [this] { end(); });
  // Read before showStep(), which takes the focus for the overlay.
  focusBefore_ = QApplication::focusWidget();
  showStep();
  // showStep() ends the tour at once when no key has a shown target, so the result is read back
  // from the state.
  return running();
}

TourTarget* TourHost::currentTarget() const {
  return running() ? TourTarget::find(page_, keys_[index_]) : nullptr;
}

QString TourHost::currentKey() const { return running() ? keys_[index_] : QString(); }

void TourHost::next() {
  if (!running()) return;
  ++index_;
  showStep();
}

void TourHost::end() {
  // Tests keys_ and not running(), which is already false when the page is gone or index_ has
  // passed the last key.
  const bool wasRunning = !keys_.isEmpty();
  scroll_->stop();
  // Otherwise the destruction of this page could later end a tour on another one.
  disconnect(pageGone_);
  if (page_) page_->removeEventFilter(this);
  page_ = nullptr;
  keys_.clear();
  index_ = 0;
  hide();
  if (focusBefore_) focusBefore_->setFocus();
  focusBefore_ = nullptr;
  // Emitted last, with the state cleared and the focus given back, so that a slot can start
  // another tour.
  if (wasRunning) Q_EMIT finished();
}

void TourHost::showStep() {
  while (index_ < keys_.size() && !TourTarget::find(page_, keys_[index_])) ++index_;
  // Null when the loop ran past the last key. With keys a, b, c and b hidden, next() from a lands
  // on c, and the next() after that ends the tour.
  TourTarget* target = currentTarget();
  if (!target) {
    end();
    return;
  }
  text_->setUiText(target->text());
  if (parentWidget()) setGeometry(parentWidget()->rect());
  show();
  raise();
  // The overlay needs the focus to receive Return, Space and Escape.
  setFocus();
  scrollIn(target->widget());
  place();
  update();
  Q_EMIT stepShown(keys_[index_]);
}

// Brings the whole target into its scroll area's view (its top first when it is taller than the view).
void TourHost::scrollIn(QWidget* target) {
  // An animation left from the previous step would go on moving the bar.
  scroll_->stop();
  QAbstractScrollArea* area = scrollAreaAround(target);
  if (!area) return;
  QScrollBar* bar = area->verticalScrollBar();
  QWidget* viewport = area->viewport();
  const QRect inView(target->mapTo(viewport, QPoint(0, 0)), target->size());
  // In a view 400 high, a target at 380 that is 60 high has its bottom at 439, so delta is 40 and
  // it ends flush with the view. One at 50 that is 500 high gets 50, which brings its top to the
  // edge.
  int delta = 0;
  if (inView.top() < 0 || inView.height() > viewport->height()) delta = inView.top();
  else if (inView.bottom() > viewport->height()) delta = inView.bottom() - viewport->height() + 1;
  const int to = std::clamp(bar->value() + delta, bar->minimum(), bar->maximum());
  if (to == bar->value()) return;
  scrollBar_ = bar;
  scroll_->setStartValue(bar->value());
  scroll_->setEndValue(to);
  scroll_->start();
}

QRect TourHost::holeRect() const {
  const TourTarget* target = currentTarget();
  QWidget* widget = target ? target->widget() : nullptr;
  if (!widget) return {};
  // Goes through global coordinates because the target can sit at any depth. A widget at (100, 50)
  // of 80 by 30 gives a hole at (94, 44) of 92 by 42; one wholly outside the overlay gives an
  // empty hole.
  return QRect(mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))), widget->size())
      .adjusted(-kHoleMargin, -kHoleMargin, kHoleMargin, kHoleMargin)
      .intersected(rect());
}

void TourHost::place() {
  const QRect hole = holeRect();
  // An overlay 1000 wide gives 300, one 280 wide gives 256, and 120 is the least.
  const int width = std::max(120, std::min(kBubbleWidth, this->width() - 24));
  bubble_->setFixedWidth(width);
  QLayout* column = bubble_->layout();
  // Word wrap makes the height depend on the width, so the width is settled first.
  bubble_->setFixedHeight(column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height());
  const int h = bubble_->height();
  int y = hole.isEmpty() ? (height() - h) / 2 : hole.bottom() + kBubbleGap;
  // Moves above the hole when there is no room below. With a height of 600, a bubble of 80 and a
  // hole from 500 to 559, y is first 567 and then 412. If that doesn't fit either, the bubble
  // stays near the top and may cover the hole.
  if (y + h > height()) y = std::max(kBubbleGap, hole.top() - h - kBubbleGap);
  // The inner max keeps the upper bound from falling below 12, since std::clamp requires ordered
  // bounds.
  const int x = hole.isEmpty() ? (this->width() - width) / 2
                               : std::clamp(hole.center().x() - width / 2, 12, std::max(12, this->width() - width - 12));
  if (bubble_->pos() != QPoint(x, y)) bubble_->move(x, y);
}

bool TourHost::event(QEvent* event) {
  // The keys of a step are the tour's, not a page shortcut's (Escape would close the route below).
  if (event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      // Accepting the override makes Qt deliver the key as an ordinary press, which
      // keyPressEvent() handles.
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void TourHost::paintEvent(QPaintEvent*) {
  // The page may have laid itself out anew since the step began.
  place();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath dim;
  dim.addRect(QRectF(rect()));
  const QRect hole = holeRect();
  if (!hole.isEmpty()) {
    const TourTarget* target = currentTarget();
    // The corner radius grows with the margin, so 12 becomes 18 and the curve stays parallel to
    // the target's.
    const qreal radius = (target ? target->radius() : TourTarget::kDefaultRadius) + kHoleMargin;
    QPainterPath cut;
    cut.addRoundedRect(QRectF(hole), radius, radius);
    dim = dim.subtracted(cut);
    p.fillPath(dim, QColor(0, 0, 0, kDimAlpha));
    // A ring marks the cut-out where the dim alone barely shows (a dark page).
    p.setPen(QPen(theme().primary, kRingWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cut);
    return;
  }
  p.fillPath(dim, QColor(0, 0, 0, kDimAlpha));
}

// Accepted so that the press doesn't reach the page; the step changes on release.
void TourHost::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TourHost::mouseReleaseEvent(QMouseEvent*) { next(); }

void TourHost::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: end(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: next(); break;
    default: event->accept(); break;
  }
}

bool TourHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    if (running()) update();
  } else if (watched == page_ && event->type() == QEvent::Hide) {
    end();
  }
  // Events are only observed here and still reach the page and the root.
  return QWidget::eventFilter(watched, event);
}

}  // namespace tenvora
