#pragma once
#include "core/calendar/format/EditValue.h"

namespace tenvora {

// Month-count fields: accepts an empty text or a whole number from 1 to the maximum; leading zeros are
// removed ("07" becomes "7"), anything else keeps the old value.
class BoundedIntegerInputFormatter final : public TextInputFormatter {
 public:
  explicit BoundedIntegerInputFormatter(int maximum) : maximum_(maximum) {}
  EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const override;
  int maximum() const { return maximum_; }
  static constexpr int minimum() { return 1; }

 private:
  int maximum_;
};

}  // namespace tenvora
