/*
 * Builds rounded outlines with separate corner radii and paints soft shadows along any path.
 */
#include "core/ui/widgets/Shapes.h"

#include <QPainter>

#include <algorithm>

namespace tenvora {

QPainterPath roundedPath(const QRectF& r, const CornerRadii& c) {
  // No radius exceeds half the shorter side, so neighbouring arcs cannot overlap: in a 100 by 20
  // rectangle, 16 becomes 10.
  const qreal limit = std::min(r.width(), r.height()) / 2;
  const qreal tl = std::min(c.topLeft, limit), tr = std::min(c.topRight, limit);
  const qreal br = std::min(c.bottomRight, limit), bl = std::min(c.bottomLeft, limit);
  QPainterPath path;
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  // The outline runs clockwise, hence the -90 sweeps. A zero radius needs no arc, as the lines
  // already meet at the corner.
  if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.left() + bl, r.bottom());
  if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.left(), r.top() + tl);
  if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

void paintSoftShadow(QPainter& painter, const QPainterPath& path, const SoftShadow& shadow) {
  if (shadow.color.alpha() == 0) return;
  // Layered strokes approximate a Gaussian blur well enough at these small radii.
  const int steps = std::max(1, int(shadow.blur / 2));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(0, shadow.offsetY);
  QColor layer = shadow.color;
  layer.setAlphaF(shadow.color.alphaF() / steps);
  for (int i = steps; i >= 1; --i) {
    // Blur 8 gives 4 strokes, 8, 6, 4 and 2 wide, each with a quarter of the alpha. They overlap
    // most at the outline, so the shadow fades away from it.
    QPen pen(layer, shadow.blur * i / steps);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  }
  painter.restore();
}

}  // namespace tenvora
