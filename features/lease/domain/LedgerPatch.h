#pragma once
#include <optional>
#include <set>
#include <string>

#include "core/foundation/DataChangeNotifier.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// What a ledger reads again after a few writes: the rows of these contracts (their agreements and those
// agreements' payments), the payments of these agreements, and these tenants.
struct LedgerKeys {
  std::set<std::string> contracts;
  std::set<std::string> agreements;
  std::set<std::string> tenants;
  bool operator==(const LedgerKeys&) const = default;
};

// The keys of the ids a write touched, placed through the held ledger (a payment names its agreement, an
// agreement its contract); none when an id cannot be placed there, which asks for a full read.
std::optional<LedgerKeys> ledgerKeysOf(const LedgerData& held, const ChangedIds& ids);

// `held` with the rows of `keys` replaced by `rows`, what the store holds for them now (as the full read orders
// them): a row gone is dropped, a changed one keeps its place unless its date moves it, a new one goes where the
// full read puts it.
LedgerData patchLedger(const LedgerData& held, const LedgerKeys& keys, const LedgerData& rows);

// Whether `held` has exactly `rows` as the rows of `keys` (a patch with them would change nothing).
bool ledgerHolds(const LedgerData& held, const LedgerKeys& keys, const LedgerData& rows);

// The orders of the full read: contracts by start date, latest first; payments by paid date, earliest first (an
// undated one first); a tie keeps the store's order.
void sortLedgerRows(std::vector<ContractModel>& contracts, std::vector<PaymentModel>& payments);

}  // namespace tenvora
