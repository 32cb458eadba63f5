/*
 * Draws a small pill with one or two counts and hides itself when they add up to nothing. The
 * counts drive everything else: text, width, fill colour and whether a divider is drawn. It sizes
 * itself from sizeHint, and placeBadge pins it to a corner of another widget.
 */
#include "features/property/presentation/catalogue/widgets/UnresolvedCountBadge.h"

#include <QPainter>

#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

UnresolvedCountBadge::UnresolvedCountBadge(Options options, QWidget* parent) : QWidget(parent), o_(options) {
  setObjectName("unresolvedCountBadge");
  // Clicks pass through to whatever lies under the badge.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setVisible(!isEmpty());
}

void UnresolvedCountBadge::setCounts(int descendants, int own) {
  o_.descendants = descendants;
  o_.own = own;
  setVisible(!isEmpty());
  resize(sizeHint());
  update();
}

QString UnresolvedCountBadge::text() const {
  QStringList parts;
  if (o_.own > 0) parts << QString::number(o_.own);
  if (o_.descendants > 0) parts << QString::number(o_.descendants);
  return parts.join('|');
}

// The accent is used only when the node has counts of its own, and combined wins over expense.
// With counts only from below, the node type's colour is used, or the theme's primary colour
// without a type.
QColor UnresolvedCountBadge::fill() const {
  const QColor accent = o_.combined ? QColor(0xC6, 0x28, 0x28) : o_.expense ? QColor(0x45, 0x27, 0xA0) : QColor(0xEF, 0x6C, 0x00);
  if (o_.own > 0) return withOpacity(accent, 0.8);
  return withOpacity(o_.nodeType ? propertyTypeColor(*o_.nodeType) : theme().primaryColor, 0.8);
}

QSize UnresolvedCountBadge::sizeHint() const {
  const QFontMetrics fm(appFont(11, 700));
  // Two spaces stand in for the divider when measuring. The minimum of 22 equals the height, so a
  // single digit stays round.
  const int w = fm.horizontalAdvance(QString(text()).replace('|', "  ")) + 12;
  return {std::max(22, w), 22};
}

void UnresolvedCountBadge::paintEvent(QPaintEvent*) {
  if (isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(Qt::black, 0.15));
  p.drawRoundedRect(r.translated(0, 1), r.height() / 2, r.height() / 2);
  p.setBrush(fill());
  p.setPen(QPen(Qt::white, 1.5));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setFont(appFont(11, 700));
  p.setPen(Qt::white);
  if (o_.own > 0 && o_.descendants > 0) {
    const QString own = QString::number(o_.own), below = QString::number(o_.descendants);
    const QFontMetrics fm(p.font());
    const int gap = 8;
    const int total = fm.horizontalAdvance(own) + gap + fm.horizontalAdvance(below);
    // Centres both numbers and the gap as one group: widths 7 and 14 with the gap of 8 make 29, so
    // drawing starts 14.5 left of the centre. The divider stands in the middle of the gap.
    const qreal x0 = r.center().x() - total / 2.0;
    p.drawText(QRectF(x0, r.top(), fm.horizontalAdvance(own), r.height()), Qt::AlignCenter, own);
    const qreal dx = x0 + fm.horizontalAdvance(own) + gap / 2.0;
    p.setPen(QPen(withOpacity(Qt::white, 0.7), 1));
    p.drawLine(QPointF(dx, r.top() + 5), QPointF(dx, r.bottom() - 5));
    p.setPen(Qt::white);
    p.drawText(QRectF(dx + gap / 2.0, r.top(), fm.horizontalAdvance(below), r.height()), Qt::AlignCenter, below);
  } else {
    p.drawText(r, Qt::AlignCenter, text());
  }
}

// The target must lie inside the badge's parent, whose coordinates are used. Negative offsets push
// the badge outwards: for a target at (12, 10) that is 40 wide, a badge 22 wide with both offsets
// -6 lands at x = 52 - 22 + 6 = 36 and y = 4.
void placeBadge(UnresolvedCountBadge* badge, const QWidget* target, int top, int right) {
  if (!badge || !target) return;
  badge->resize(badge->sizeHint());
  const QPoint corner = target->mapTo(badge->parentWidget(), QPoint(target->width(), 0));
  badge->move(corner.x() - badge->width() - right, corner.y() + top);
  badge->raise();
}

}  // namespace tenvora
