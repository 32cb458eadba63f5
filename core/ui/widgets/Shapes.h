#pragma once
#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace tenvora {

// Corner radii of a rounded rectangle, clockwise from the top left.
struct CornerRadii {
  qreal topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
  static CornerRadii all(qreal r) { return {r, r, r, r}; }
  static CornerRadii top(qreal r) { return {r, r, 0, 0}; }
  static CornerRadii left(qreal r) { return {r, 0, 0, r}; }
  static CornerRadii sides(qreal left, qreal right) { return {left, right, right, left}; }
  bool operator==(const CornerRadii&) const = default;
};

QPainterPath roundedPath(const QRectF& rect, const CornerRadii& radii);

// A soft drop shadow under a rounded shape: colour, vertical offset and blur radius.
struct SoftShadow {
  QColor color;
  qreal offsetY = 0;
  qreal blur = 0;
};
// Paints the shadow of path; the widget must leave room around the shape for the blur.
void paintSoftShadow(QPainter& painter, const QPainterPath& path, const SoftShadow& shadow);

}  // namespace tenvora
