/*
 * Draws a round expand button whose arrow turns half a circle between closed and open, and signals
 * a click without changing its own state. The owner answers by calling setOpen(), which sets the
 * colours at once and lets the animation move the arrow. Theme changes and animation steps both
 * just ask for a repaint.
 */
#include "core/ui/expansion/ExpandArrow.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kTurnMs = 300;
}

ExpandArrow::ExpandArrow(bool open, QWidget* parent) : QWidget(parent), open_(open), turn_(new QVariantAnimation(this)) {
  ensureControlAssets();
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  turn_->setDuration(kTurnMs);
  turn_->setStartValue(0.0);
  turn_->setEndValue(1.0);
  turn_->setEasingCurve(QEasingCurve::Linear);
  // Places the arrow at its end position without running, so a tile that starts open shows no
  // turn.
  turn_->setCurrentTime(open ? kTurnMs : 0);
  connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void ExpandArrow::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  turn_->setDirection(open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  // A running turn just reverses from where it is: flipped 90 ms into opening, it goes back from
  // 54 degrees. A stopped one starts from the end that suits its direction.
  if (turn_->state() != QAbstractAnimation::Running) turn_->start();
  update();
}

void ExpandArrow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT tapped();
}

void ExpandArrow::paintEvent(QPaintEvent*) {
  const ThemeColors& c = theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF circle(QPointF(8, 8), QSizeF(28, 28));
  if (open_) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c.primaryColor, 0.1));
    p.drawEllipse(circle);
  }
  const qreal turn = turn_->currentValue().toDouble();
  // The origin moves to the circle's centre so that the icon rotates about its own middle.
  p.translate(circle.center());
  p.rotate(180.0 * turn);
  paintIcon(p, QRectF(-10, -10, 20, 20), icons::expandMore(), open_ ? c.primaryColor : withOpacity(c.onSurface, 0.6));
}

}  // namespace tenvora
