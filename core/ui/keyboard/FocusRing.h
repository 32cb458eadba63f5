#pragma once
#include <QColor>
#include <QRectF>

class QKeyEvent;
class QPainter;
class QPainterPath;

namespace tenvora {

// The kit's one focus ring, drawn by a focused tappable component just inside its shape. On a fill
// close to the ring's own colour, the ring takes `onFill` (the component's text colour) so it shows.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QColor& fill = {}, const QColor& onFill = {});
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);

// Space, Return and Enter tap a focused component.
bool isTapKey(const QKeyEvent* event);

}  // namespace tenvora
