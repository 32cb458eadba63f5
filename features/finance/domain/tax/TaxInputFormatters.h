#pragma once
#include "core/calendar/format/EditValue.h"

namespace tenvora {

// Bracket rate fields: keeps the leading run of digits with at most one "." and turns a value
// above 100 into "100", caret at its end.
class BracketRateInputFormatter final : public TextInputFormatter {
 public:
  EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const override;
};

}  // namespace tenvora
