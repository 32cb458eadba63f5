#pragma once
#include "core/calendar/format/EditValue.h"

namespace tenvora {

// Money amount fields: keeps digits (of several scripts, as ASCII) and one ".", drops leading zeros of
// the integer part, groups it with "," and keeps the caret in front of the same digits.
class AmountInputFormatter final : public TextInputFormatter {
 public:
  EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const override;
};

// The ASCII digit of a decimal digit of the scripts amount fields accept, or 0 for any other character.
char32_t asciiDigitOf(char32_t codePoint);

}  // namespace tenvora
