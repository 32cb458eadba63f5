/*
 * Inserts thousands separators into a string of plain digits.
 */
#include "core/calendar/format/DigitGrouping.h"

namespace tenvora {

QString groupThousands(const QString& digits) {
  QString out;
  const qsizetype n = digits.size();
  out.reserve(n + n / 3);
  for (qsizetype i = 0; i < n; ++i) {
    // n - i digits are left at this point: "1234567" gets commas before indexes 1 and 4. The i > 0
    // test keeps "123" from starting with one. A sign or point would be counted as a digit, so
    // callers split those off first.
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += digits[i];
  }
  return out;
}

}  // namespace tenvora
