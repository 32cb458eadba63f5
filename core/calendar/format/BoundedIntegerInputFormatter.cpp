/*
 * Accepts or refuses an edit of a bounded whole-number field as a whole, correcting nothing but
 * leading zeros.
 */
#include "core/calendar/format/BoundedIntegerInputFormatter.h"

#include <algorithm>

namespace tenvora {

EditValue BoundedIntegerInputFormatter::formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const {
  const QString& text = newValue.text;
  // Empty text must pass, or the user could not clear the field before typing another number.
  if (text.isEmpty()) return newValue;
  const bool asciiDigits =
      std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
  if (!asciiDigits) return oldValue;

  qsizetype zeros = 0;
  while (zeros < text.size() && text[zeros] == QLatin1Char('0')) ++zeros;
  const QString stripped = zeros == text.size() ? QStringLiteral("0") : text.mid(zeros);
  bool ok = false;
  const qlonglong number = stripped.toLongLong(&ok);
  // A number too long for 64 bits fails to parse and is refused like one above the maximum; "0"
  // falls below the minimum.
  if (!ok || number < minimum() || number > maximum_) return oldValue;
  // Without leading zeros the value is returned whole, so its caret and composing range survive.
  return zeros == 0 ? newValue : EditValue::withCaretAtEnd(stripped);
}

}  // namespace tenvora
