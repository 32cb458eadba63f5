#pragma once
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tenvora {

// An amount of the base currency as the user reads it: converted into the display currency, with its
// symbol, "---" when the conversion fails. Handed in by the application's wiring.
using MoneyText = std::function<QCoro::Task<QString>(double amount)>;

// The exact base-currency amount as an amount field holds it: thousands grouped, decimals kept, no symbol.
QString baseAmountFieldText(double amount);

// The amount typed into an amount field: every character other than the digits and "." removed and the rest
// read as a number; none when it does not read.
std::optional<double> typedAmount(const QString& text);

}  // namespace tenvora
