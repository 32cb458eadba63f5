#pragma once
#include <QString>

#include <functional>

#include <QCoroTask>

namespace tenvora {

// Turns a stored (base-currency) amount into the text a screen shows; the application passes its display
// currency's formatter, tests and the default take the number as it is.
using AmountFormatter = std::function<QCoro::Task<QString>(double amount, bool withSymbol)>;

// The base currency's own text ("1,500 Br" style for birr), no conversion.
AmountFormatter plainAmountFormatter();

}  // namespace tenvora
