#pragma once
#include <QCoroTask>
#include <QString>

#include <functional>

namespace tenvora {

class TextView;

// The money text of a base-currency amount in the display currency ("---" when it cannot be converted).
using FormatMoney = std::function<QCoro::Task<QString>(double)>;

// Shows "..." in the label until the money text arrives, and whenever it arrives empty.
void fillMoneyText(TextView* label, double amount, const FormatMoney& format);

}  // namespace tenvora
