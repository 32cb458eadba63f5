/*
 * Paints a widget through a pixmap, faded and shrunk about its centre by one progress value: at
 * 0.5 it has half opacity and 97.5 % size.
 */
#include "core/ui/dropdown/FadeScaleEffect.h"

#include <QPainter>

namespace tenvora {

void FadeScaleEffect::setProgress(qreal progress) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  update();
}

void FadeScaleEffect::draw(QPainter* painter) {
  QPoint offset;
  const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
  if (pixmap.isNull()) return;
  const qreal scale = 0.95 + 0.05 * progress_;
  // The pixmap counts device pixels, so at a ratio of 2 a 400 px wide one covers 200 logical
  // pixels.
  const QRectF area(offset, pixmap.size() / pixmap.devicePixelRatio());
  painter->save();
  painter->setOpacity(painter->opacity() * progress_);
  painter->translate(area.center());
  painter->scale(scale, scale);
  painter->translate(-area.center());
  painter->drawPixmap(offset, pixmap);
  painter->restore();
}

}  // namespace tenvora
