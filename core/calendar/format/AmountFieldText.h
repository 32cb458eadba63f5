#pragma once
#include <QString>

#include <optional>

namespace tenvora {

// An amount as an amount field shows it, the way money is typed: at most two decimals (trailing zeros
// dropped), thousands grouped with ",", no symbol; a non-finite amount gives "0".
QString amountFieldText(double amount);

// The amount typed into an amount field: every character other than the digits and "." removed and the rest
// read as a number; none when it does not read.
std::optional<double> typedAmount(const QString& text);

// What a saved amount field stands for: the exact amount it was prefilled with while its text still shows
// that amount (so an unchanged save changes nothing) or does not read, else the typed number.
double amountFromField(const QString& text, double prefilled);

}  // namespace tenvora
