/*
 * Paints check box indicators from the theme and passes other primitives on to Fusion. The theme
 * is read at each paint, so a repaint is enough to show new colours. The order of drawing matters:
 * box first, then the mark on its fill, then the focus ring.
 */
#include "core/ui/theme/KitStyle.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include "core/ui/keyboard/FocusRing.h"
#include "core/ui/theme/Contrast.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

// QProxyStyle takes ownership of the Fusion style it is given.
KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  if (element == PE_FrameFocusRect && qobject_cast<const QCheckBox*>(widget)) return;  // the box shows it
  if (element != PE_IndicatorCheckBox) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const ThemeColors& t = theme();
  // A partly checked box (State_NoChange) gets the same fill and mark as a checked one.
  const bool on = option->state & (State_On | State_NoChange);
  const bool enabled = option->state & State_Enabled;
  // The 2-pixel pen reaches 1 pixel beyond the box outline, so an inset of 1.5 keeps the whole
  // stroke inside the option's rectangle.
  const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
  // Against the darker of the two surfaces a box sits on, so it reads on both.
  const QColor border = readableTint(t.onSurfaceVariant, pageBackgroundColor(), kLargeTextContrast);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QColor fill = on ? t.primary : QColor(Qt::transparent);
  QColor edge = on ? t.primary : border;
  // A disabled box that is unchecked stays transparent and only its edge changes.
  if (!enabled) {
    fill = on ? t.disabled : fill;
    edge = t.disabled;
  }
  painter->setPen(QPen(edge, 2));
  painter->setBrush(fill);
  painter->drawRoundedRect(box, 3, 3);
  if (on) {
    QPainterPath mark;
    // The points are fractions of the box, so the mark scales with it. In a box 15 pixels wide and
    // high it runs from (3.3, 7.8) through (6.3, 10.8) to (11.7, 4.5).
    mark.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    mark.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    painter->setPen(QPen(t.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mark);
  }
  if (option->state & State_HasFocus) paintFocusRing(*painter, QRectF(option->rect).adjusted(-2, -2, 2, 2), 5);
  painter->restore();
}

}  // namespace tenvora
