#pragma once
#include <map>
#include <string>

#include "features/lease/presentation/LeaseState.h"

namespace tenvora {

// The contracts whose past payments are being offered or were just sent in one bulk write. A new offer for
// one of them would plan the same cycles again from a ledger that does not hold them yet, so it waits: until
// the offer ended without a write, the write failed, or a ledger loaded after the write's success.
class PastPaymentsGuard {
 public:
  bool busy(const std::string& contractId) const { return states_.count(contractId) > 0; }
  void offered(const std::string& contractId) { states_[contractId] = State::offered; }
  // The offer ended without a bulk write (handed over, declined or dismissed).
  void closed(const std::string& contractId) {
    if (auto it = states_.find(contractId); it != states_.end() && it->second == State::offered) states_.erase(it);
  }
  void sent(const std::string& contractId) { states_[contractId] = State::sent; }
  void onLeaseState(const LeaseState& state);
  void onLedgerLoaded();

 private:
  enum class State { offered, sent, awaitingReload };
  std::map<std::string, State> states_;
};

}  // namespace tenvora
