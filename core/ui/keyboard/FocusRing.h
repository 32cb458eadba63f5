#pragma once
#include <QRectF>

class QKeyEvent;
class QPainter;
class QPainterPath;

namespace tenvora {

// The kit's one focus ring, drawn by a focused tappable component just inside its shape.
void paintFocusRing(QPainter& painter, const QPainterPath& shape);
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);

// Space, Return and Enter tap a focused component.
bool isTapKey(const QKeyEvent* event);

}  // namespace tenvora
