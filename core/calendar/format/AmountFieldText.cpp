/*
 * Converts between an exact amount and the text of its edit field. The text holds two decimals at
 * most, so saving compares it with the prefilled text before parsing; otherwise hidden decimals
 * would be lost.
 */
#include "core/calendar/format/AmountFieldText.h"

#include <cmath>

#include "core/calendar/format/DigitGrouping.h"

namespace tenvora {

QString amountFieldText(double amount) {
  if (!std::isfinite(amount)) return QStringLiteral("0");
  // Two decimals guarantee a point in the text, so dropping zeros stops there: "100.00" becomes
  // "100." and then "100".
  QString text = QString::number(std::fabs(amount), 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  QString grouped = groupThousands(dot < 0 ? text : text.left(dot));
  if (dot >= 0) grouped += text.mid(dot);
  // An amount such as -0.001 rounds to "0" and gets no minus sign.
  return amount < 0 && grouped != QLatin1String("0") ? QLatin1Char('-') + grouped : grouped;
}

std::optional<double> typedAmount(const QString& text) {
  QString kept;
  for (QChar c : text) {
    if (c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) kept += c;
  }
  bool ok = false;
  const double value = kept.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

double amountFromField(const QString& text, double prefilled) {
  // A prefilled 10.126 shows as "10.13"; leaving that text alone returns 10.126.
  if (text.trimmed() == amountFieldText(prefilled)) return prefilled;
  return typedAmount(text).value_or(prefilled);
}

}  // namespace tenvora
