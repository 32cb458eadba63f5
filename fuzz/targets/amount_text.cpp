// Amounts typed or pasted.
#include <cmath>

#include "FuzzSupport.h"
#include "core/l10n/AmountText.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const double amount = parseAmountText(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  // Text that is no number, or one too large for a double, must still not yield NaN or infinity.
  FUZZ_CHECK(std::isfinite(amount));
  return 0;
}
