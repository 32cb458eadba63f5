#pragma once
#include <QString>

#include <functional>

#include <QCoroTask>

namespace tenvora {

// Turns a stored (base-currency) amount into the text a screen shows: the application's display currency
// formatter, which every screen that shows money is given.
using AmountFormatter = std::function<QCoro::Task<QString>(double amount, bool withSymbol)>;

// The formatter's text; a non-finite amount shows as 0, and a screen left without a formatter shows the
// failure text "---" rather than a figure in some other form.
QCoro::Task<QString> displayAmountText(AmountFormatter format, double amount, bool withSymbol = true);

}  // namespace tenvora
