#include "core/ui/keyboard/FocusRing.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr qreal kRingWidth = 2;
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme().primary, kRingWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
  painter.restore();
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) {
  QPainterPath shape;
  const qreal inset = kRingWidth / 2;
  shape.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
  paintFocusRing(painter, shape);
}

bool isTapKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace tenvora
