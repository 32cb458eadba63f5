/*
 * Keeps two values on a grid of equal steps and turns presses, drags and keys into moves of one of
 * them. Input goes through moveThumb(), which snaps, stops the thumbs from crossing and reports a
 * real change. xOf() and valueAt() convert between values and pixels over the same track, so
 * painting and hit testing agree, also when mirrored. The focused thumb outlives a drag, so the
 * keys carry on with the thumb last pressed.
 */
#include "core/ui/widgets/RangeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kThumb = 18;
constexpr int kLabelH = 18;
}  // namespace

RangeSlider::RangeSlider(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setObjectName("rangeSlider");
  setFocusPolicy(Qt::StrongFocus);
  // Reversed limits are swapped, since std::clamp in snap() needs the lower one first.
  if (o_.maximum < o_.minimum) std::swap(o_.maximum, o_.minimum);
  // At least one division, so step() never divides by zero. Both limits and divisions must be
  // settled before the first snap().
  o_.divisions = std::max(1, o_.divisions);
  start_ = snap(o_.start);
  // An end given below the start is raised to it, so the thumbs begin together.
  end_ = std::max(start_, snap(o_.end));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

double RangeSlider::step() const { return (o_.maximum - o_.minimum) / o_.divisions; }

double RangeSlider::snap(double v) const {
  v = std::clamp(v, o_.minimum, o_.maximum);
  const double s = step();
  // Over 0..1 in 10 divisions, 0.26 is 2.6 steps, rounds to 3 and gives 0.3. When the limits are
  // equal the step is 0 and the minimum is the one possible value.
  return s > 0 ? o_.minimum + std::round((v - o_.minimum) / s) * s : o_.minimum;
}

// Takes its arguments in either order and does not call onChanged, so a caller can set the range
// without hearing its own change back.
void RangeSlider::setRange(double start, double end) {
  start_ = snap(std::min(start, end));
  end_ = snap(std::max(start, end));
  update();
}

QRectF RangeSlider::track() const {
  // 13 pixels at each side, so a knob of radius 9 with its outline fits at both ends of the track.
  const double pad = kThumb / 2.0 + 4;
  // The width stays at least 1 because valueAt() divides by it.
  return {pad, kLabelH + kThumb / 2.0 - 2, std::max(1.0, width() - 2 * pad), 4};
}

double RangeSlider::xOf(double value) const {
  const QRectF t = track();
  const double span = o_.maximum - o_.minimum;
  double f = span > 0 ? (value - o_.minimum) / span : 0;
  if (layoutDirection() == Qt::RightToLeft) f = 1 - f;
  return t.left() + f * t.width();
}

double RangeSlider::valueAt(double x) const {
  const QRectF t = track();
  double f = std::clamp((x - t.left()) / t.width(), 0.0, 1.0);
  if (layoutDirection() == Qt::RightToLeft) f = 1 - f;
  return snap(o_.minimum + f * (o_.maximum - o_.minimum));
}

void RangeSlider::moveThumb(int thumb, double value) {
  value = snap(value);
  // The thumbs meet but never pass each other.
  const double s = thumb == 0 ? std::min(value, end_) : start_;
  const double e = thumb == 1 ? std::max(value, start_) : end_;
  // A drag within one step, or against the other thumb, changes nothing and so neither repaints
  // nor reports.
  if (s == start_ && e == end_) return;
  start_ = s;
  end_ = e;
  update();
  if (o_.onChanged) o_.onChanged(start_, end_);
}

QSize RangeSlider::sizeHint() const { return {240, kLabelH + kThumb + 6}; }
QSize RangeSlider::minimumSizeHint() const { return {80, kLabelH + kThumb + 6}; }

void RangeSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF t = track();
  const QColor active = theme().primaryColor;
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(active, 0.2));
  p.drawRoundedRect(t, 2, 2);
  const double xs = xOf(start_), xe = xOf(end_);
  p.setBrush(active);
  // Mirrored, the start thumb lies to the right of the end thumb, so the left edge and width are
  // taken without assuming an order.
  p.drawRoundedRect(QRectF(std::min(xs, xe), t.top(), std::abs(xe - xs), t.height()), 2, 2);
  p.setFont(appFont(11, 600));
  for (int thumb = 0; thumb < 2; ++thumb) {
    const double x = thumb == 0 ? xs : xe;
    const double v = thumb == 0 ? start_ : end_;
    const QRectF knob(x - kThumb / 2.0, t.center().y() - kThumb / 2.0, kThumb, kThumb);
    if (hasFocus() && focused_ == thumb) {
      p.setBrush(withOpacity(active, 0.2));
      p.drawEllipse(knob.adjusted(-5, -5, 5, 5));
    }
    p.setBrush(active);
    p.setPen(QPen(theme().surface, 2));
    p.drawEllipse(knob);
    p.setPen(theme().onSurface);
    const QString text = o_.label ? o_.label(v) : QString::number(v);
    // Centred on the thumb, kept inside the widget at both ends.
    const qreal w = std::min<qreal>(QFontMetricsF(p.font()).horizontalAdvance(text) + 4, width());
    const qreal left = std::clamp<qreal>(x - w / 2, 0, width() - w);
    p.drawText(QRectF(left, 0, w, kLabelH), Qt::AlignHCenter | Qt::AlignTop, text);
    p.setPen(Qt::NoPen);
  }
}

void RangeSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  const double x = e->position().x();
  // Distances are in pixels on screen, so the choice holds in both layout directions.
  const double ds = std::abs(x - xOf(start_)), de = std::abs(x - xOf(end_));
  // The nearer thumb; on a tie, the one that can move towards the press.
  dragging_ = ds < de ? 0 : de < ds ? 1 : (valueAt(x) < start_ ? 0 : 1);
  focused_ = dragging_;
  // The thumb jumps to the press at once; a drag then continues from there.
  moveThumb(dragging_, valueAt(x));
}

void RangeSlider::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_ >= 0) moveThumb(dragging_, valueAt(e->position().x()));
}

void RangeSlider::mouseReleaseEvent(QMouseEvent*) {
  if (dragging_ < 0) return;
  dragging_ = -1;
  // Called after every press that took a thumb, even if no value changed. Key moves report through
  // onChanged alone.
  if (o_.onDragEnded) o_.onDragEnded();
}

bool RangeSlider::focusNextPrevChild(bool next) {
  // Tab goes from the start thumb to the end thumb, then on to the next control.
  if (next && focused_ == 0) {
    setFocusedThumb(1);
    // True tells Qt the Tab was used here, so focus stays on this widget.
    return true;
  }
  if (!next && focused_ == 1) {
    setFocusedThumb(0);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

void RangeSlider::keyPressEvent(QKeyEvent* e) {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  double by = 0;
  switch (e->key()) {
    // Left and Right follow the screen and flip when mirrored; the other keys go by value and do
    // not.
    case Qt::Key_Left: by = rtl ? 1 : -1; break;
    case Qt::Key_Right: by = rtl ? -1 : 1; break;
    case Qt::Key_Down:
    case Qt::Key_PageDown: by = -1; break;
    case Qt::Key_Up:
    case Qt::Key_PageUp: by = 1; break;
    default: return QWidget::keyPressEvent(e);
  }
  // The target may lie past a limit or the other thumb; moveThumb() brings it back.
  if (by != 0) moveThumb(focused_, (focused_ == 0 ? start_ : end_) + by * step());
}

}  // namespace tenvora
