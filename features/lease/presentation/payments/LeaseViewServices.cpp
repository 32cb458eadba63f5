/*
 * Turns amounts into display text, using the caller's formatter when one is set and the base
 * currency otherwise.
 */
#include "features/lease/presentation/payments/LeaseViewServices.h"

#include "core/calendar/format/Money.h"

namespace tenvora {

QString LeaseViewServices::currencyCode() const {
  const QString code = baseCurrencyCode ? baseCurrencyCode() : QString();
  return code.isEmpty() ? QStringLiteral("ETB") : code;
}

// Takes the services by value so that the coroutine still holds them after a suspension.
QCoro::Task<QString> leaseAmountText(LeaseViewServices services, double amount, bool withSymbol) {
  if (services.formatAmount) co_return co_await services.formatAmount(amount, withSymbol);
  const QString code = services.currencyCode();
  co_return formatMoney(amount, std::optional<QString>(code), withSymbol);
}

}  // namespace tenvora
