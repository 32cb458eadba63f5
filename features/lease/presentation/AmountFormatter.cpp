/*
 * Checks the formatter before awaiting it, because calling an empty std::function throws
 * std::bad_function_call, and logs a warning when there is none.
 */
#include "features/lease/presentation/AmountFormatter.h"

#include <cmath>

#include "core/foundation/AppLog.h"

namespace tenvora {

QCoro::Task<QString> displayAmountText(AmountFormatter format, double amount, bool withSymbol) {
  if (!format) {
    appLog("Amount shown without a display formatter", LogLevel::warning);
    co_return QStringLiteral("---");
  }
  co_return co_await format(std::isfinite(amount) ? amount : 0.0, withSymbol);
}

}  // namespace tenvora
