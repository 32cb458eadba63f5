/*
 * Lays out a caption above a money amount on the left and a chip with a warning icon and a number
 * on the right, in white on a purple card. The constructor fills both values once and no setter
 * changes them, so new figures need a new widget. The card itself is painted by the widget,
 * beneath its child views.
 */
#include "core/ui/cards/UnresolvedExpenseBadge.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"

namespace tenvora {

UnresolvedExpenseBadge::UnresolvedExpenseBadge(double amount, int count, FormatMoney formatAmount, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 16, 20, 16);
  auto* col = new QVBoxLayout;
  col->setSpacing(4);
  auto* title = new TextView(QString(), appFont(13, 500), [] { return QColor(255, 255, 255, 220); }, this);
  title->setTextKey("totalUnresolvedExpenses");
  amount_ = new TextView(QString(), appFont(26, 700), [] { return QColor(Qt::white); }, this);
  col->addWidget(title);
  col->addWidget(amount_);
  row->addLayout(col, 1);
  auto* chip = new QWidget(this);
  chip->setObjectName("badgeChip");
  // The id selector keeps this style on the chip itself; a bare rule would cascade to the icon and
  // the number inside it.
  chip->setStyleSheet("#badgeChip { background: rgba(255,255,255,50); border-radius: 12px; }");
  auto* h = new QHBoxLayout(chip);
  h->setContentsMargins(10, 6, 10, 6);
  h->addWidget(new IconView(icons::warning(), 18, [] { return QColor(Qt::white); }, chip));
  count_ = new TextView(QString::number(count), appFont(15, 700), [] { return QColor(Qt::white); }, chip);
  h->addWidget(count_);
  row->addWidget(chip, 0, Qt::AlignVCenter);
  fillMoneyText(amount_, amount, formatAmount);
}

QString UnresolvedExpenseBadge::amountText() const { return amount_->text(); }
QString UnresolvedExpenseBadge::countText() const { return count_->text(); }

void UnresolvedExpenseBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 6 kept free at the bottom makes room for the shadow, which is the same shape moved down by
  // 4: at a height of 100 the card ends at 94 and the shadow at 98, so it is not cut off.
  const QRectF card = QRectF(rect()).adjusted(2, 0, -2, -6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x5E, 0x35, 0xB1, 60));  // the soft shadow below
  p.drawRoundedRect(card.translated(0, 4), 20, 20);
  QLinearGradient g(card.topLeft(), card.bottomRight());
  g.setColorAt(0, QColor(0x512DA8));  // deep purple 700
  g.setColorAt(1, QColor(0x673AB7));  // deep purple 500
  p.setBrush(g);
  p.drawRoundedRect(card, 20, 20);
}


}  // namespace tenvora
