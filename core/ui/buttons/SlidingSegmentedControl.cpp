/*
 * Lays the caller's widgets out in equal columns and paints a thumb behind the selected one. Taps
 * are observed by an event filter on the segment widgets and only reported through onValueChanged;
 * the thumb stays put until the owner calls setSelected(). thumb_ is the rectangle drawn now,
 * written by the running slide or set straight to restingThumbRect(), which is read from the
 * selected widget's geometry and so depends on the layout being up to date.
 */
#include "core/ui/buttons/SlidingSegmentedControl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {
namespace {
const SoftShadow kThumbShadow{withOpacity(Qt::black, 0.12), 2, 6};
const char* const kSegmentKey = "tenvoraSegmentKey";
}  // namespace

SlidingSegmentedControl::SlidingSegmentedControl(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(o_.innerPadding, o_.innerPadding, o_.innerPadding, o_.innerPadding);
  row_->setSpacing(0);
  for (const auto& s : o_.segments) {
    if (!s.widget) continue;
    s.widget->setParent(this);
    row_->addWidget(s.widget, 1);
    watch(s.widget, s.key);
  }
  // This runs before slide_ is created, so updateSegmentWidths() must not use the animation.
  updateSegmentWidths();
  slide_ = new QVariantAnimation(this);
  slide_->setDuration(int(o_.slideDuration.count()));
  slide_->setEasingCurve(o_.slideCurve);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    thumb_ = v.toRectF();
    update();
  });
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void SlidingSegmentedControl::updateSegmentWidths() {
  // Segments share the width equally, as wide as the widest one.
  int widest = 0;
  for (const auto& s : o_.segments)
    if (s.widget) {
      s.widget->setMinimumWidth(0);
      widest = std::max(widest, s.widget->sizeHint().width());
    }
  // The widest hint becomes the minimum of each segment: hints of 40, 72 and 55 make all three at
  // least 72 wide, and the equal stretch shares out anything beyond that.
  for (const auto& s : o_.segments)
    if (s.widget) s.widget->setMinimumWidth(widest);
  adjustSize();
  thumb_ = restingThumbRect();
  update();
}

int SlidingSegmentedControl::indexOf(int key) const {
  for (size_t i = 0; i < o_.segments.size(); ++i)
    if (o_.segments[i].key == key) return int(i);
  return -1;
}

QWidget* SlidingSegmentedControl::segmentWidget(int key) const {
  const int i = indexOf(key);
  return i < 0 ? nullptr : o_.segments[size_t(i)].widget;
}

QRectF SlidingSegmentedControl::restingThumbRect() const {
  QWidget* w = segmentWidget(o_.selected);
  return w ? QRectF(w->geometry()) : QRectF();
}

void SlidingSegmentedControl::setSelected(int key) {
  if (key == o_.selected || indexOf(key) < 0) return;
  // The selection has to change first, because restingThumbRect() looks up the widget of
  // o_.selected.
  o_.selected = key;
  const QRectF target = restingThumbRect();
  slide_->stop();
  if (isVisible() && !thumb_.isNull() && o_.slideDuration.count() > 0) {
    // The slide starts from where the thumb is drawn now, so a second change in mid-slide carries
    // on from there without a jump. A hidden control, a thumb not yet placed or a zero duration
    // skips the animation.
    slide_->setStartValue(thumb_);
    slide_->setEndValue(target);
    slide_->start();
  } else {
    thumb_ = target;
  }
  repaintSegments();
  update();
}

void SlidingSegmentedControl::repaintSegments() {
  // Segment colours depend on the selection; they are read at paint time.
  for (const auto& s : o_.segments) {
    if (!s.widget) continue;
    s.widget->update();
    // findChildren() searches recursively, so views nested deep inside a segment are repainted
    // too.
    for (QWidget* child : s.widget->findChildren<QWidget*>()) child->update();
  }
}

void SlidingSegmentedControl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Finishes any pending layout before the segment's geometry is read for the thumb. While a slide
  // is running, thumb_ is left to the animation.
  row_->activate();
  if (slide_->state() != QAbstractAnimation::Running) thumb_ = restingThumbRect();
}

void SlidingSegmentedControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(o_.trackColor.valueOr(withOpacity(neutralFillColor(), 0.8)));
  p.drawRoundedRect(QRectF(rect()), o_.trackRadius, o_.trackRadius);
  // Places the thumb on first paint if it has no rectangle yet. It stays null when no segment
  // widget matches the selection, and then only the track is drawn.
  if (thumb_.isNull()) thumb_ = restingThumbRect();
  if (thumb_.isNull()) return;
  QPainterPath path;
  path.addRoundedRect(thumb_, o_.thumbRadius, o_.thumbRadius);
  paintSoftShadow(p, path, kThumbShadow);
  p.setPen(Qt::NoPen);
  p.setBrush(o_.thumbColor.valueOr(withOpacity(material::blue400(), 0.85)));
  p.drawPath(path);
}

void SlidingSegmentedControl::watch(QWidget* widget, int key) {
  widget->setProperty(kSegmentKey, key);
  widget->installEventFilter(this);
}

bool SlidingSegmentedControl::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  // Testing that the property exists, rather than its value, keeps key 0 usable as a normal
  // segment key.
  if (!w || !w->property(kSegmentKey).isValid()) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so the rectangle check is what cancels a tap dragged away. A tap on the segment already
    // selected is reported as well.
    const bool tap = pressed_ && m->button() == Qt::LeftButton && w->rect().contains(m->position().toPoint());
    pressed_ = false;
    if (tap && o_.onValueChanged) o_.onValueChanged(w->property(kSegmentKey).toInt());
  }
  // Events are only observed, so the segment widgets still receive them.
  return false;
}

}  // namespace tenvora
