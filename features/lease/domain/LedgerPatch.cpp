/*
 * Brings a ledger held in memory up to date after a write without reading all of it again.
 * ledgerKeysOf turns the changed ids into the contracts, agreements and tenants to read again, or
 * gives up when the held rows cannot place an id. The rows read for those keys then go to
 * ledgerHolds, which tells whether they differ from what is held, or to patchLedger, which builds
 * a new ledger with them merged in. Both use the same ownership tests, and the inputs stay
 * unchanged. Merging relies on the order that sortLedgerRows gives contracts and payments.
 */
#include "features/lease/domain/LedgerPatch.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace tenvora {
namespace {

// Negated so that ascending keys put the latest start first: starts at 100 and 200 become -100 and
// -200, and -200 sorts ahead. The search in merged needs ascending keys too.
std::int64_t startKey(const ContractModel& c) { return -c.contractStartDate.microsecondsSinceEpoch(); }
std::int64_t paidKey(const PaymentModel& p) {
  // The smallest possible value puts undated payments ahead of dated ones.
  return p.actualPayedDate ? p.actualPayedDate->microsecondsSinceEpoch() : INT64_MIN;
}

// Sorted by a key worked out once per row; std::stable_sort would work it out at every comparison.
template <class T, class Key>
void sortByKey(std::vector<T>& rows, Key key) {
  std::vector<std::int64_t> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keys[i] = key(rows[i]);
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Indexes are sorted, not rows, so each row is moved just once afterwards. Keys 30, 10, 10 give
  // the order 1, 2, 0: the stable sort leaves the two equal rows as they stood.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<T> sorted;
  sorted.reserve(rows.size());
  for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

bool in(const std::set<std::string>& set, const std::optional<std::string>& id) { return id && set.count(*id); }

// The rows of `held` that `owned` claims replaced by `fresh` (by id), in place while their key stays; the rest
// of `fresh` inserted after the rows of an equal key, as a read in store order and a stable sort put them.
template <class T, class Id, class Owned, class Key>
std::vector<T> merged(const std::vector<T>& held, const std::vector<T>& fresh, Id idOf, Owned owned, Key key) {
  // Pointers into `fresh` serve as the identity of a row here and in `placed`, so `fresh` must not
  // change during the merge. Of two fresh rows with one id, the first is the one found by id.
  std::unordered_map<std::string, const T*> byId;
  for (const auto& r : fresh)
    if (idOf(r)) byId.emplace(*idOf(r), &r);
  std::set<const T*> placed;
  std::vector<T> out;
  out.reserve(held.size() + fresh.size());
  for (const auto& r : held) {
    if (!owned(r)) {
      out.push_back(r);
      continue;
    }
    // An owned row without an id cannot be matched to a fresh one, so it is dropped.
    if (!idOf(r)) continue;
    const auto it = byId.find(*idOf(r));
    if (it == byId.end() || placed.count(it->second)) continue;  // gone
    // Leaving a moved row at its old place would break the ascending order that the binary search
    // below depends on. It is not marked as placed, so the second loop inserts it.
    if (key && (*key)(*it->second) != (*key)(r)) continue;      // moved: inserted below
    out.push_back(*it->second);
    placed.insert(it->second);
  }
  for (const auto& r : fresh) {
    if (placed.count(&r)) continue;
    // Without a key there is no order to keep, and new rows go to the end.
    if (!key) {
      out.push_back(r);
      continue;
    }
    const std::int64_t k = (*key)(r);
    // Finds the first row with a larger key. With keys 10, 20, 20, 30 in `out`, a new 20 lands
    // just before the 30, behind its equals.
    const auto at = std::upper_bound(out.begin(), out.end(), k,
                                     [&](std::int64_t v, const T& x) { return v < (*key)(x); });
    out.insert(at, r);
  }
  return out;
}

// Whether the rows of `held` that `owned` claims are, by id, exactly `fresh`.
template <class T, class Id, class Owned>
bool sameRows(const std::vector<T>& held, const std::vector<T>& fresh, Id idOf, Owned owned) {
  std::unordered_map<std::string, const T*> byId;
  for (const auto& r : fresh) {
    // Fresh rows without an id, or with an id seen before, cannot be matched one to one, so the
    // answer is no and the caller falls back on patching.
    if (!idOf(r) || !byId.emplace(*idOf(r), &r).second) return false;
  }
  std::size_t matched = 0;
  for (const auto& r : held) {
    if (!owned(r)) continue;
    if (!idOf(r)) return false;
    const auto it = byId.find(*idOf(r));
    if (it == byId.end() || !(*it->second == r)) return false;
    ++matched;
  }
  // Catches fresh rows that are not held yet: two fresh rows against one held match gives 1
  // against 2. Positions are not compared.
  return matched == byId.size();
}

// The agreements and tenants a patch with `rows` covers beyond its keys.
std::pair<std::set<std::string>, std::set<std::string>> coveredBy(const LedgerKeys& keys, const LedgerData& rows) {
  // The fresh rows can name agreements and tenants that the keys lack. If a contract now names
  // tenant t2 and `rows` brings t2, a held t2 outside the covered set would be kept and the fresh
  // one added beside it.
  std::set<std::string> agreements = keys.agreements;
  for (const auto& a : rows.agreements)
    if (a.agreementId) agreements.insert(*a.agreementId);
  std::set<std::string> tenants = keys.tenants;
  for (const auto& c : rows.contracts)
    if (c.tenantId) tenants.insert(*c.tenantId);
  return {std::move(agreements), std::move(tenants)};
}

}  // namespace

bool ledgerHolds(const LedgerData& held, const LedgerKeys& keys, const LedgerData& rows) {
  const auto covered = coveredBy(keys, rows);
  const auto& agreements = covered.first;
  const auto& tenants = covered.second;
  return sameRows(held.contracts, rows.contracts, [](const ContractModel& c) -> const auto& { return c.contractId; },
                  [&](const ContractModel& c) { return in(keys.contracts, c.contractId); }) &&
         sameRows(held.agreements, rows.agreements, [](const AgreementModel& a) -> const auto& { return a.agreementId; },
                  [&](const AgreementModel& a) { return in(keys.contracts, a.contractId) || in(agreements, a.agreementId); }) &&
         sameRows(held.payments, rows.payments, [](const PaymentModel& p) -> const auto& { return p.paymentId; },
                  [&](const PaymentModel& p) { return in(agreements, p.agreementId); }) &&
         sameRows(held.tenants, rows.tenants, [](const TenantModel& t) -> const auto& { return t.tenantId; },
                  [&](const TenantModel& t) { return in(tenants, t.tenantId); });
}

void sortLedgerRows(std::vector<ContractModel>& contracts, std::vector<PaymentModel>& payments) {
  sortByKey(contracts, startKey);
  sortByKey(payments, paidKey);
}

std::optional<LedgerKeys> ledgerKeysOf(const LedgerData& held, const ChangedIds& ids) {
  if (held.contracts.empty()) return std::nullopt;  // the full read has its own way of finding them
  LedgerKeys keys;
  keys.contracts = ids.contracts;
  keys.agreements = ids.agreements;
  keys.tenants = ids.tenants;
  std::unordered_map<std::string, const AgreementModel*> agreements;
  for (const auto& a : held.agreements)
    if (a.agreementId) agreements.emplace(*a.agreementId, &a);
  // A changed payment is known by its own id only, and the held row is what leads to its
  // agreement. One that is not held, such as a new payment, leaves `found` short and asks for a
  // full read.
  if (!ids.payments.empty()) {
    std::size_t found = 0;
    for (const auto& p : held.payments) {
      if (!in(ids.payments, p.paymentId)) continue;
      ++found;
      if (p.agreementId) keys.agreements.insert(*p.agreementId);
    }
    if (found < ids.payments.size()) return std::nullopt;
  }
  // An agreement that is not held is accepted only when the write also named a contract, through
  // which its rows can be read. This loop must come before the next two, which expand the finished
  // set of contracts.
  for (const auto& id : keys.agreements) {
    const auto it = agreements.find(id);
    if (it != agreements.end() && it->second->contractId) keys.contracts.insert(*it->second->contractId);
    else if (it == agreements.end() && ids.contracts.empty()) return std::nullopt;
  }
  // What the held ledger has of these contracts goes too: their agreements (and so their payments) and tenants.
  for (const auto& a : held.agreements)
    if (in(keys.contracts, a.contractId) && a.agreementId) keys.agreements.insert(*a.agreementId);
  for (const auto& c : held.contracts)
    if (in(keys.contracts, c.contractId) && c.tenantId) keys.tenants.insert(*c.tenantId);
  return keys;
}

// The held contracts and payments must already be in sortLedgerRows order, since new rows find
// their place by binary search.
LedgerData patchLedger(const LedgerData& held, const LedgerKeys& keys, const LedgerData& rows) {
  const auto covered = coveredBy(keys, rows);
  const auto& agreements = covered.first;
  const auto& tenants = covered.second;

  const std::optional<std::int64_t (*)(const ContractModel&)> byStart = startKey;
  const std::optional<std::int64_t (*)(const PaymentModel&)> byPaid = paidKey;
  // Left empty on purpose: agreements and tenants have no date order, so merged keeps them in
  // place and appends new ones.
  const std::optional<std::int64_t (*)(const AgreementModel&)> noKeyA;
  const std::optional<std::int64_t (*)(const TenantModel&)> noKeyT;
  LedgerData out;
  out.contracts = merged(
      held.contracts, rows.contracts, [](const ContractModel& c) -> const auto& { return c.contractId; },
      [&](const ContractModel& c) { return in(keys.contracts, c.contractId); }, byStart);
  out.agreements = merged(
      held.agreements, rows.agreements, [](const AgreementModel& a) -> const auto& { return a.agreementId; },
      [&](const AgreementModel& a) { return in(keys.contracts, a.contractId) || in(agreements, a.agreementId); },
      noKeyA);
  out.payments = merged(
      held.payments, rows.payments, [](const PaymentModel& p) -> const auto& { return p.paymentId; },
      [&](const PaymentModel& p) { return in(agreements, p.agreementId); }, byPaid);
  out.tenants = merged(
      held.tenants, rows.tenants, [](const TenantModel& t) -> const auto& { return t.tenantId; },
      [&](const TenantModel& t) { return in(tenants, t.tenantId); }, noKeyT);
  return out;
}

}  // namespace tenvora
