#pragma once
#include "core/calendar/format/EditValue.h"

namespace tenvora {

// Phone fields: every character but the ASCII digits is dropped, the caret stays behind the same digits.
class PhoneDigitsFormatter final : public TextInputFormatter {
 public:
  EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const override;
};

}  // namespace tenvora
