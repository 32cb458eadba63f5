/*
 * Formats tax rates and percent values as text, independent of the user's locale.
 */
#include "features/finance/domain/tax/RateTexts.h"

#include <charconv>
#include <cmath>

namespace tenvora {

QString wholeNumberText(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  const double rounded = std::round(value);
  // A value such as -0.4 rounds to negative zero, which would print as "-0"; the comparison swaps
  // in a plain 0.
  return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString wholePercentText(double fraction) { return wholeNumberText(fraction * 100); }

QString oneDecimalPercentText(double fraction) { return QString::number(fraction * 100, 'f', 1); }

QString shortestPercentText(double fraction) {
  const double percent = fraction * 100;
  if (!std::isfinite(percent)) return QString::number(percent);
  // Fixed notation writes out all digits, 309 of them for the largest double, hence the generous
  // size.
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed).ptr;
  QString text = QString::fromLatin1(buffer, end - buffer);
  if (!text.contains(u'.')) text += QStringLiteral(".0");
  return text;
}

}  // namespace tenvora
