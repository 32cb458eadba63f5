/*
 * Strokes an antialiased outline for a focused control and tells which keys count as a tap. The
 * rectangle overload builds a rounded path and passes it on without a fill, so its ring keeps the
 * theme's primary colour.
 */
#include "core/ui/keyboard/FocusRing.h"

#include <cstdlib>

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr qreal kRingWidth = 2;
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QColor& fill, const QColor& onFill) {
  QColor ring = theme().primary;
  if (fill.isValid() && fill.alpha() > 128 && onFill.isValid()) {
    const int distance = std::abs(fill.red() - ring.red()) + std::abs(fill.green() - ring.green()) +
                         std::abs(fill.blue() - ring.blue());
    // The distance adds the three channel differences: 30, 20 and 20 make 70, below 120, so the
    // ring switches to onFill.
    if (distance < 120) ring = onFill;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ring, kRingWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
  painter.restore();
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) {
  QPainterPath shape;
  // The pen straddles the path, so half its width keeps the stroke inside rect.
  const qreal inset = kRingWidth / 2;
  shape.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
  paintFocusRing(painter, shape);
}

bool isTapKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace tenvora
