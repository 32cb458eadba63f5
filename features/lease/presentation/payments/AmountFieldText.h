#pragma once
#include <QString>

#include <optional>

namespace tenvora {

// The exact base-currency amount as an amount field holds it: thousands grouped, decimals kept, no symbol.
QString baseAmountFieldText(double amount);

// The amount typed into an amount field: every character other than the digits and "." removed and the rest
// read as a number; none when it does not read.
std::optional<double> typedAmount(const QString& text);

}  // namespace tenvora
