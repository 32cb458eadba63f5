/*
 * Limits a typed percent rate to digits with one decimal point and a value of at most 100.
 */
#include "features/finance/domain/tax/TaxInputFormatters.h"

#include <algorithm>

namespace tenvora {
namespace {
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

EditValue BracketRateInputFormatter::formatEditUpdate(const EditValue&, const EditValue& newValue) const {
  const QString& text = newValue.text;
  qsizetype end = 0;
  bool point = false;
  // Stops at the first character that does not fit and drops the rest: "12.5.3" becomes "12.5".
  while (end < text.size() && (isAsciiDigit(text[end]) || (!point && text[end] == u'.'))) {
    if (text[end] == u'.') point = true;
    ++end;
  }
  const QString kept = text.left(end);
  bool ok = false;
  const double value = kept.toDouble(&ok);
  // Empty text or a lone point does not parse, so it skips this cap and can still be typed.
  if (ok && value > 100) return EditValue::withCaretAtEnd(QStringLiteral("100"));
  if (kept.size() == text.size()) return newValue;
  return EditValue::withCaret(kept, std::min(newValue.selectionEnd, int(kept.size())));
}

}  // namespace tenvora
