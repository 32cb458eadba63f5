/*
 * Formats an amount as a whole-unit number and places the currency text before or after it. The
 * sign belongs to the number, so -1500 with "$" reads "$ -1,500".
 */
#include "core/calendar/format/Money.h"

#include <cmath>

#include "core/calendar/format/DigitGrouping.h"

namespace tenvora {
namespace {
// "Br" must match exactly, while "birr" matches in any case; "BR" is therefore placed before the
// number.
bool symbolFollows(const QString& symbol) {
  return symbol == QLatin1String("Br") || symbol.toLower() == QLatin1String("birr");
}
}  // namespace

QString MoneyNumberFormat::format(double amount) const {
  // NaN and infinity are settled before grouping, which expects nothing but digits.
  if (std::isnan(amount)) return QStringLiteral("NaN");
  const QString sign = amount < 0 ? QStringLiteral("-") : QString();
  if (std::isinf(amount)) return sign + QStringLiteral("∞");
  // std::round rounds halves away from zero; 'f' with no decimals writes every integer digit.
  return sign + groupThousands(QString::number(std::round(std::fabs(amount)), 'f', 0));
}

MoneyNumberFormat moneyNumberFormat() { return {}; }

QString formatMoney(double amount, const std::optional<QString>& currency, bool includeSymbol) {
  const QString number = moneyNumberFormat().format(amount);
  if (!includeSymbol) return number;
  const QString symbol = currency.value_or(QString());
  if (symbolFollows(symbol)) return number + QLatin1Char(' ') + symbol;
  return symbol + QLatin1Char(' ') + number;
}

}  // namespace tenvora
