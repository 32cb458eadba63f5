#pragma once
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "core/foundation/Clock.h"
#include "features/lease/presentation/AmountFormatter.h"

class QWidget;

namespace tenvora {

class LeaseBloc;
class LedgerBloc;

// The waits of the lease views, as named values so tests can shorten them. Each runs on the injected clock.
struct LeaseViewTimings {
  std::chrono::milliseconds ledgerSync{50};          // a loaded ledger refills the lease form after this
  std::chrono::milliseconds overstayEnd{500};        // the earliest end of a contract after its overstay fee
  std::chrono::milliseconds refreshAfterEdit{300};   // all units reload after a term edit sheet closed
};

// What the lease, ledger and reminder views read besides their own inputs, handed down by their page
// registration. Money goes through the application's currency display, which the registration must wire.
struct LeaseViewServices {
  std::function<std::shared_ptr<LeaseBloc>()> leaseBloc;
  std::function<std::shared_ptr<LedgerBloc>()> ledgerBloc;
  std::shared_ptr<Clock> clock = systemClock();
  // The amount converted to the display currency and formatted; "---" when the conversion fails.
  AmountFormatter formatAmount;
  // The settings' base currency code ("ETB" when unset).
  std::function<QString()> baseCurrencyCode;
  LeaseViewTimings timings;

  QString currencyCode() const;
};

// The display text of formatAmount ("---" when none is wired). The services are copied in, so the caller may
// go while the conversion is awaited.
QCoro::Task<QString> leaseAmountText(LeaseViewServices services, double amount, bool withSymbol = true);

}  // namespace tenvora
