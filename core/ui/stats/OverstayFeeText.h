#pragma once
#include <QColor>
#include <QWidget>

#include "core/ui/text/MoneyText.h"

namespace tenvora {

class TextView;

// The overstay fee of the outstanding-payment sheet: "Overstay Fee" above the fee's money text.
class OverstayFeeText : public QWidget {
  Q_OBJECT
 public:
  static QColor accent() { return QColor(0xE65100); }
  OverstayFeeText(double proRatedCost, FormatMoney formatAmount, QWidget* parent = nullptr);
  QString feeText() const;

 private:
  TextView* fee_ = nullptr;
};

}  // namespace tenvora
