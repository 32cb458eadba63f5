#pragma once
#include <QCoroTask>
#include <QWidget>

#include <functional>

#include "core/ui/text/MoneyText.h"

namespace tenvora {

class TextView;

// The headline card of the unresolved-expenses list: their total in the display currency and their number.
class UnresolvedExpenseBadge : public QWidget {
  Q_OBJECT
 public:
  UnresolvedExpenseBadge(double amount, int count, FormatMoney formatAmount, QWidget* parent = nullptr);
  QString amountText() const;
  QString countText() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TextView* amount_ = nullptr;
  TextView* count_ = nullptr;
};

}  // namespace tenvora
