/*
 * Rebuilds the text from its digits and counts those before the caret: "12-34" with the caret at 3
 * becomes "1234" with the caret at 2.
 */
#include "features/lease/presentation/tenant/PhoneDigitsFormatter.h"

namespace tenvora {

EditValue PhoneDigitsFormatter::formatEditUpdate(const EditValue&, const EditValue& newValue) const {
  // Text an input method is still composing passes through, since changing it would disturb the
  // composition.
  if (newValue.isComposing()) return newValue;
  QString digits;
  int caret = 0;
  for (int i = 0; i < newValue.text.size(); ++i) {
    const QChar c = newValue.text[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
    digits += c;
    if (i < newValue.selectionEnd) ++caret;
  }
  return EditValue::withCaret(digits, caret);
}

}  // namespace tenvora
