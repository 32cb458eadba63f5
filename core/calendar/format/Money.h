#pragma once
#include <concepts>
#include <optional>
#include <string>
#include <type_traits>

#include <QString>

namespace tenvora {

// The number part of every money text: whole units (halves away from zero), "," between thousands,
// "-" straight before the digits of a negative amount; the same in every interface language.
class MoneyNumberFormat {
 public:
  QString format(double amount) const;
};

MoneyNumberFormat moneyNumberFormat();

// The money text. The currency is a symbol text (a code such as "USD" is shown as given) or absent.
// Without the symbol: the number alone. With it: "1,500 Br" for "Br" and any spelling of "birr",
// otherwise "$ 1,500"; an absent or empty symbol leaves one blank before the number.
QString formatMoney(double amount, const std::optional<QString>& currency = std::nullopt, bool includeSymbol = true);

// A currency record: its symbol is used.
template <class Currency>
  requires requires(const Currency& c) { c.symbol; }
QString formatMoney(double amount, const Currency& currency, bool includeSymbol = true) {
  using Symbol = std::remove_cvref_t<decltype(currency.symbol)>;
  if constexpr (std::is_same_v<Symbol, std::string>) {
    return formatMoney(amount, std::optional<QString>(QString::fromStdString(currency.symbol)), includeSymbol);
  } else {
    return formatMoney(amount, std::optional<QString>(QString(currency.symbol)), includeSymbol);
  }
}

}  // namespace tenvora
