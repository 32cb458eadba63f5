/*
 * Fades and grows a widget into view through a graphics effect driven by a 300 ms animation. play
 * resets the effect and starts the animation, whose values go to setProgress, which repaints the
 * widget through draw. At full progress the effect disables itself until it is played again.
 */
#include "core/ui/motion/EntranceAnimation.h"

#include <QPainter>
#include <QWidget>

#include "core/ui/motion/Curves.h"

namespace tenvora {

void EntranceEffect::setProgress(qreal progress) {
  if (qFuzzyCompare(progress, progress_)) return;
  progress_ = progress;
  // Once settled the widget paints directly, without the effect's offscreen pass.
  setEnabled(progress_ < 1.0);
  update();
}

void EntranceEffect::draw(QPainter* painter) {
  if (progress_ >= 1.0) {
    drawSource(painter);
    return;
  }
  // A frame at no opacity shows nothing: skip the offscreen picture, the dearest part of a first paint.
  if (progress_ <= 0.0 || painter->opacity() <= 0.0) return;
  QPoint offset;
  const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  if (pixmap.isNull()) return;
  // Halfway through, the scale is 0.975.
  const qreal scale = 0.95 + 0.05 * progress_;
  // The pixmap size is in device pixels: 200 at a ratio of 2 is 100 logical units, the unit that
  // offset uses.
  const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
  const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
  painter->save();
  // Multiplied, so an opacity already set on the painter still counts.
  painter->setOpacity(painter->opacity() * progress_);
  painter->translate(centre);
  painter->scale(scale, scale);
  painter->translate(-centre);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawPixmap(offset, pixmap);
  painter->restore();
}

EntranceAnimation::EntranceAnimation(QWidget* target)
    : QObject(target), effect_(new EntranceEffect(target)), animation_(new QVariantAnimation(this)) {
  // The widget takes ownership of the effect and may delete it, hence the QPointer and its null
  // checks.
  target->setGraphicsEffect(effect_);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(int(kEntranceDuration.count()));
  animation_->setEasingCurve(easeInOutCurve());
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (effect_) effect_->setProgress(v.toReal());
  });
}

void EntranceAnimation::play() {
  // Calling start on a running animation does nothing, so it is stopped first to begin again from
  // zero.
  animation_->stop();
  if (effect_) effect_->setProgress(0.0);
  animation_->start();
}

qreal EntranceAnimation::progress() const { return effect_ ? effect_->progress() : 1.0; }

}  // namespace tenvora
