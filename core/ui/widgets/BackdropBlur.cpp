/*
 * Paints a panel whose background is a blurred picture of the siblings beneath it. Each paint
 * renders them into an image, blurs it by scaling down and up, clips it to the rounded shape and
 * lays the tint on top. Nothing is kept between paints.
 */
#include "core/ui/widgets/BackdropBlur.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tenvora {

QImage blurredImage(const QImage& image, qreal radius) {
  if (image.isNull() || radius <= 0) return image;
  // Shrinking and smoothing back up spreads each pixel over about the shrink factor.
  const qreal factor = std::max<qreal>(2, radius * image.devicePixelRatio() / 2);
  // An image of 400 by 200 with radius 12 and ratio 2 has factor 12 and shrinks to 33 by 17. At
  // least 1 pixel is kept each way, as an empty size would give a null image.
  const QSize small(std::max(1, int(std::lround(image.width() / factor))), std::max(1, int(std::lround(image.height() / factor))));
  QImage out = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  out.setDevicePixelRatio(image.devicePixelRatio());
  return out;
}

BackdropBlur::BackdropBlur(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {}

QImage BackdropBlur::blurredBackdrop() const {
  QWidget* parent = parentWidget();
  if (!parent || size().isEmpty()) return {};
  const qreal ratio = devicePixelRatioF();
  QImage behind(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  behind.setDevicePixelRatio(ratio);
  // A new QImage has undefined contents, and areas with no sibling stay transparent.
  behind.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&behind);
    // The siblings beneath this panel, each where it lies relative to it.
    for (QObject* child : parent->children()) {
      // Children are listed from bottom to top, so stopping here leaves out the siblings above and
      // keeps the panel from rendering itself.
      if (child == this) break;
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isWindow() || !w->isVisible() || !w->geometry().intersects(geometry())) continue;
      // A sibling at (10, 10) under a panel at (40, 30) is drawn at (-30, -20).
      w->render(&p, w->pos() - pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
  }
  return blurredImage(behind, o_.blurRadius);
}

void BackdropBlur::paintBackdrop(QPainter& p) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = roundedPath(QRectF(rect()), o_.corners);
  p.setClipPath(shape);
  p.drawImage(QRectF(rect()), blurredBackdrop());
  if (o_.tint) p.fillPath(shape, o_.tint());
  p.restore();
}

void BackdropBlur::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBackdrop(p);
}

}  // namespace tenvora
