/*
 * Picks the currency code and amount text for the lease views, using "ETB" both when no code
 * source is wired and when it returns nothing.
 */
#include "features/lease/presentation/LeaseViewServices.h"

#include "features/lease/presentation/AmountFormatter.h"

namespace tenvora {

QString LeaseViewServices::currencyCode() const {
  const QString code = baseCurrencyCode ? baseCurrencyCode() : QString();
  return code.isEmpty() ? QStringLiteral("ETB") : code;
}

QCoro::Task<QString> leaseAmountText(LeaseViewServices services, double amount, bool withSymbol) {
  co_return co_await displayAmountText(services.formatAmount, amount, withSymbol);
}

}  // namespace tenvora
