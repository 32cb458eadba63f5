/*
 * Moves contracts through the guard's states as lease and ledger events arrive. A bulk outcome is
 * applied to every contract in the sent state: failure frees them at once, success keeps them busy
 * until the next loaded ledger.
 */
#include "features/payments/domain/PastPaymentsGuard.h"

namespace tenvora {

void PastPaymentsGuard::onLeaseState(const LeaseState& state) {
  const auto* success = std::get_if<LeaseSuccess>(&state);
  const auto* error = std::get_if<LeaseError>(&state);
  const bool bulkSucceeded = success && success->action == LeaseAction::bulkRecord;
  const bool bulkFailed = error && error->action == LeaseAction::bulkRecord;
  if (!bulkSucceeded && !bulkFailed) return;
  for (auto it = states_.begin(); it != states_.end();) {
    if (it->second != State::sent) {
      ++it;
    } else if (bulkFailed) {
      it = states_.erase(it);
    } else {
      it->second = State::awaitingReload;
      ++it;
    }
  }
}

// Contracts still in the sent state stay busy, since a ledger loaded before the write's answer may
// lack the new payments.
void PastPaymentsGuard::onLedgerLoaded() {
  for (auto it = states_.begin(); it != states_.end();)
    it = it->second == State::awaitingReload ? states_.erase(it) : std::next(it);
}

}  // namespace tenvora
