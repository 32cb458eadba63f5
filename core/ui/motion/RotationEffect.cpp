/*
 * Paints the source unchanged at angle 0, otherwise as a pixmap turned about its centre.
 */
#include "core/ui/motion/RotationEffect.h"

#include <QPainter>

namespace tenvora {

void RotationEffect::setAngle(qreal degrees) {
  angle_ = degrees;
  update();
}

void RotationEffect::draw(QPainter* painter) {
  if (angle_ == 0) {
    drawSource(painter);
    return;
  }
  QPoint offset;
  const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  // The pixmap's size is in device pixels but the painter works in logical units: 200x100 at ratio
  // 2 gives 100x50, so an offset of (10, 10) puts the centre at (60, 35).
  const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
  const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->translate(centre);
  painter->rotate(angle_);
  painter->translate(-centre);
  painter->drawPixmap(offset, pixmap);
  painter->restore();
}

}  // namespace tenvora
