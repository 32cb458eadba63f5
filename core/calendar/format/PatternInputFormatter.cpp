/*
 * Filters typed text down to what a field accepts, either the leading match of a pattern or the
 * ASCII digits. Text that already fits is returned as it came, which keeps its selection and
 * composing range.
 */
#include "core/calendar/format/PatternInputFormatter.h"

#include <algorithm>

namespace tenvora {

LeadingMatchInputFormatter::LeadingMatchInputFormatter(const QString& pattern) : pattern_(pattern) {}

QString LeadingMatchInputFormatter::filter(const QString& text) const {
  const auto match = pattern_.match(text);
  // The search may find a match further on, so its start is checked: with the pattern "\d+", "a12"
  // matches at 1 and gives an empty text.
  return match.hasMatch() && match.capturedStart() == 0 ? match.captured() : QString();
}

EditValue LeadingMatchInputFormatter::formatEditUpdate(const EditValue&, const EditValue& newValue) const {
  const QString kept = filter(newValue.text);
  if (kept == newValue.text) return newValue;
  return EditValue::withCaret(kept, std::min<int>(newValue.selectionEnd, int(kept.size())));
}

EditValue AsciiDigitsInputFormatter::formatEditUpdate(const EditValue&, const EditValue& newValue) const {
  QString kept;
  int caret = 0;
  for (int i = 0; i < newValue.text.size(); ++i) {
    const QChar c = newValue.text[i];
    if (c >= '0' && c <= '9') {
      kept += c;
      // Counts the digits kept before the caret: "1a2" with the caret at 2 becomes "12" with the
      // caret at 1.
      if (i < newValue.selectionEnd) ++caret;
    }
  }
  if (kept == newValue.text) return newValue;
  return EditValue::withCaret(kept, caret);
}

}  // namespace tenvora
