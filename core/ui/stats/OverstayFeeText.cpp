#include "core/ui/stats/OverstayFeeText.h"

#include <QVBoxLayout>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"

namespace tenvora {

OverstayFeeText::OverstayFeeText(double proRatedCost, FormatMoney formatAmount, QWidget* parent)
    : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  auto* caption = new TextView(QString(), appFont(13, 500), [] { return QColor(0x757575); }, this);
  caption->setTextKey("proRatedCost");
  caption->setAlignment(Qt::AlignRight);
  fee_ = new TextView(QString(), appFont(22, 800), [] { return accent(); }, this);
  fee_->setAlignment(Qt::AlignRight);
  col->addWidget(caption, 0, Qt::AlignRight);
  col->addWidget(fee_, 0, Qt::AlignRight);
  fillMoneyText(fee_, proRatedCost, formatAmount);
}

QString OverstayFeeText::feeText() const { return fee_->text(); }

}  // namespace tenvora
