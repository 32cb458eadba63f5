/*
 * Rewrites an amount field after each edit. The new text is read by code point and reduced to
 * ASCII digits and points, then the integer part loses its leading zeros and is grouped again. The
 * caret is carried through by counting the kept characters on each side of it, since separators
 * and zeros shift plain offsets.
 */
#include "core/calendar/format/AmountInputFormatter.h"

#include <algorithm>

#include "core/calendar/format/DigitGrouping.h"

namespace tenvora {
namespace {
// Each entry is the zero of a run of ten consecutive digits, so subtracting it gives the digit's
// value: 0x0664 - 0x0660 is 4.
constexpr char32_t kDigitZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0xFF10};
// Ethiopic has no zero of its own: U+1368 stands for it before the digits one to nine.
constexpr char32_t kEthiopicZero = 0x1368;

bool keeps(char32_t c) { return c == U'.' || asciiDigitOf(c) != 0; }
}  // namespace

char32_t asciiDigitOf(char32_t c) {
  for (char32_t zero : kDigitZeros) {
    if (c >= zero && c <= zero + 9) return U'0' + (c - zero);
  }
  if (c >= kEthiopicZero && c <= kEthiopicZero + 9) return U'0' + (c - kEthiopicZero);
  return 0;
}

EditValue AmountInputFormatter::formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const {
  // Text still being composed passes through untouched, because rewriting it would disturb the
  // input method.
  if (newValue.isComposing()) return newValue;

  const QString& raw = newValue.text;
  const qsizetype caretLimit = std::clamp<qsizetype>(newValue.selectionEnd, 0, raw.size());
  QString normalised;
  qsizetype keptBeforeCaret = 0;
  for (qsizetype i = 0; i < raw.size();) {
    // The start of the code point decides whether it lies before the caret, even when it takes two
    // units.
    const qsizetype at = i;
    char32_t c = raw[i].unicode();
    if (raw[i].isHighSurrogate() && i + 1 < raw.size() && raw[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(raw[i], raw[i + 1]);
      i += 2;
    } else {
      ++i;
    }
    if (!keeps(c)) continue;
    normalised += c == U'.' ? QLatin1Char('.') : QChar(static_cast<char16_t>(asciiDigitOf(c)));
    if (at < caretLimit) ++keptBeforeCaret;
  }

  if (normalised.isEmpty()) return EditValue::withCaret(QString(), 0);
  // A second point rejects the whole edit, since dropping one of them would change the amount.
  if (normalised.count(QLatin1Char('.')) > 1) return oldValue;

  const qsizetype dot = normalised.indexOf(QLatin1Char('.'));
  QString integerPart = dot < 0 ? normalised : normalised.left(dot);
  qsizetype firstSignificant = 0;
  while (firstSignificant < integerPart.size() && integerPart[firstSignificant] == QLatin1Char('0')) ++firstSignificant;
  // "007" becomes "7" and "000" becomes "0"; an empty integer part also becomes "0", so ".5" turns
  // into "0.5".
  integerPart = firstSignificant == integerPart.size() ? QStringLiteral("0") : integerPart.mid(firstSignificant);

  QString formatted = groupThousands(integerPart);
  if (dot >= 0) formatted += normalised.mid(dot);

  // The caret is set from the right. In "1234" with the caret after the 2, two characters follow
  // it, so in "1,234" it lands at 5 - 2 = 3. The clamp covers a caret that stood before removed
  // zeros.
  const qsizetype caret =
      std::clamp<qsizetype>(formatted.size() - (normalised.size() - keptBeforeCaret), 0, formatted.size());
  return EditValue::withCaret(formatted, static_cast<int>(caret));
}

}  // namespace tenvora
