/*
 * Writes an amount as grouped text without trailing zeros: 1500.5 goes from "1500.500000" to
 * "1500.5" and then "1,500.5".
 */
#include "features/lease/presentation/payments/MoneyText.h"

#include <cmath>

#include "core/calendar/format/DigitGrouping.h"

namespace tenvora {

QString exactGroupedAmount(double amount) {
  if (!std::isfinite(amount)) return QStringLiteral("0");
  // Six fixed decimals guarantee a dot, which stops the zero trimming before it reaches the whole
  // part.
  QString text = QString::number(std::fabs(amount), 'f', 6);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  const qsizetype dot = text.indexOf('.');
  const QString whole = dot < 0 ? text : text.left(dot);
  const QString fraction = dot < 0 ? QString() : text.mid(dot);
  return (amount < 0 ? QStringLiteral("-") : QString()) + groupThousands(whole) + fraction;
}

}  // namespace tenvora
