/*
 * Draws a turning arc whose start angle comes from an endlessly looping 0-to-1 animation.
 * Animation steps, theme changes and new colours just ask for a repaint, and paintEvent then reads
 * the phase and colours afresh. The animation runs between the show and hide events.
 */
#include "core/ui/widgets/SmallSpinner.h"

#include <QPainter>

#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

SmallSpinner::SmallSpinner(std::function<QColor()> color, QWidget* parent, int size, qreal stroke)
    : QWidget(parent), color_(std::move(color)), stroke_(stroke) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  // A member is destroyed before the QObject base deletes its children, so turn_ has left the
  // child list by then.
  turn_.setParent(this);
  turn_.setStartValue(0.0);
  turn_.setEndValue(1.0);
  turn_.setDuration(int(kSpinnerTurn.count()));
  turn_.setLoopCount(-1);
  connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void SmallSpinner::setColor(std::function<QColor()> color) {
  color_ = std::move(color);
  update();
}

void SmallSpinner::setTrackColor(std::function<QColor()> color) {
  track_ = std::move(color);
  update();
}

QColor SmallSpinner::currentColor() const { return color_ ? color_() : theme().primary; }

void SmallSpinner::showEvent(QShowEvent*) { turn_.start(); }
void SmallSpinner::hideEvent(QHideEvent*) { turn_.stop(); }

void SmallSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its line: stroke 2.5 in a 14-pixel box needs a circle 11.5 wide.
  const qreal inset = stroke_ / 2;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  if (track_) {
    p.setPen(QPen(track_(), stroke_));
    p.drawEllipse(box);
  }
  // Phase 0.25 starts the arc at -1440, a quarter turn clockwise.
  const qreal phase = turn_.currentValue().toReal();
  QPen pen(currentColor(), stroke_, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  // A 270° arc that turns; Qt angles are in 1/16 degree, counter-clockwise.
  p.drawArc(box, int(-phase * 360 * 16), 270 * 16);
}

}  // namespace tenvora
