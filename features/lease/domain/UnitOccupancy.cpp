/*
 * Works out which lease runs on each property and which tenants belong to it. computeUnitOccupancy
 * builds this from the full lists; updateUnitOccupancy starts from an earlier result and redoes
 * only the units that changed rows can reach. Both must pick the same contract, agreement, payment
 * and tenant for a unit, so a change to a rule in one belongs in the other as well. The parts of a
 * result sit behind shared pointers, so an update can reuse what did not change and a comparison
 * can stop early at equal pointers. Leases stay in property order, with an index from property id
 * to position.
 */
#include "features/lease/domain/UnitOccupancy.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace tenvora {
namespace {

// Group key for contracts without a property id and payments without an agreement id. The full
// build and the update both use it, so that they group such rows alike.
const std::string kUnknownUnit = "unknown";

bool idIn(const std::set<std::string>& set, const std::optional<std::string>& id) { return id && set.count(*id); }

// The latest of an agreement's payments: newest first, an undated payment counts as the oldest possible, a tie
// keeps the earlier one.
struct LatestPayment {
  // Points into the caller's payment list, which must outlive this object.
  const PaymentModel* payment = nullptr;
  std::int64_t when = 0;
  void offer(const PaymentModel& p) {
    const auto at = p.actualPayedDate ? p.actualPayedDate->microsecondsSinceEpoch() : INT64_MIN;
    // The test for null lets an undated first payment in, since its INT64_MIN is not greater than
    // anything. The strict comparison keeps the earlier of two equal dates: offers at 5, 9, 9
    // leave the first 9.
    if (!payment || at > when) {
      payment = &p;
      when = at;
    }
  }
};

// The lease a unit runs given its running contract, that contract's first agreement, the agreement's latest
// payment and the tenant of the contract's tenant id.
std::shared_ptr<const UnitLease> makeLease(const ContractModel& running, const AgreementModel& agreement,
                                         const PaymentModel* latest, const TenantModel* tenant,
                                         const PropertyModel& property) {
  std::optional<TenantModel> t;
  if (tenant) t = *tenant;
  return std::make_shared<const UnitLease>(
      UnitLease{running, agreement, latest ? *latest : emptyPayment(), std::move(t), property});
}

std::shared_ptr<const UnitOccupancy::TenantsByProperty> tenantsByPropertyOf(const std::vector<TenantModel>& tenants) {
  auto out = std::make_shared<UnitOccupancy::TenantsByProperty>();
  // Tenants keep their list order within a property.
  for (const auto& t : tenants) (*out)[t.propertyId].push_back(t);
  return out;
}

}  // namespace

const UnitOccupancy::PropertiesById& UnitOccupancy::propertiesById() const {
  // A result that was not filled in has null parts; the shared empty value lets the accessors
  // return a reference all the same.
  static const PropertiesById none;
  return propertiesById_ ? *propertiesById_ : none;
}

const UnitOccupancy::TenantsByProperty& UnitOccupancy::tenantsByProperty() const {
  static const TenantsByProperty none;
  return tenantsByProperty_ ? *tenantsByProperty_ : none;
}

const UnitOccupancy::LeaseList& UnitOccupancy::leaseList() const {
  static const LeaseList none;
  return leases_ ? *leases_ : none;
}

const UnitLease* UnitOccupancy::leaseOf(const std::string& propertyId) const {
  // The index and the list are set as a pair by both builders, so a present index means the list
  // can be read. The pointer returned is owned by the lease list, not by the caller.
  if (!leaseIndex_) return nullptr;
  auto it = leaseIndex_->find(propertyId);
  return it == leaseIndex_->end() ? nullptr : (*leases_)[it->second].get();
}

const std::vector<TenantModel>& UnitOccupancy::tenantsOn(const std::optional<std::string>& propertyId) const {
  static const std::vector<TenantModel> none;
  const auto& tenants = tenantsByProperty();
  auto it = tenants.find(propertyId);
  return it == tenants.end() ? none : it->second;
}

bool UnitOccupancy::operator==(const UnitOccupancy& o) const {
  // Equal pointers mean the same list, and equal entries inside two lists are skipped the same
  // way, so after an update only the redone leases are compared by value. The index needs no test
  // of its own, as it follows from the leases and their order.
  if (leases_ != o.leases_) {
    const auto& a = leaseList();
    const auto& b = o.leaseList();
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && !(*a[i] == *b[i])) return false;
  }
  return (tenantsByProperty_ == o.tenantsByProperty_ || tenantsByProperty() == o.tenantsByProperty()) &&
         (propertiesById_ == o.propertiesById_ || propertiesById() == o.propertiesById());
}

UnitOccupancy computeUnitOccupancy(const std::vector<AgreementModel>& agreements,
                                   const std::vector<ContractModel>& contracts,
                                   const std::vector<PaymentModel>& payments, const std::vector<PropertyModel>& properties,
                                   const std::vector<TenantModel>& tenants) {
  UnitOccupancy out;
  auto byId = std::make_shared<UnitOccupancy::PropertiesById>();
  // Of two properties with one id the later one wins here, which agrees with how the lease list
  // below treats them.
  for (const auto& p : properties)
    if (p.propertyId) (*byId)[*p.propertyId] = p;
  out.propertiesById_ = byId;
  out.tenantsByProperty_ = tenantsByPropertyOf(tenants);

  std::unordered_map<std::string, const TenantModel*> tenantsById;
  // The last tenant row of an id wins, while for agreements below the first one of a contract
  // does; the update keeps both rules.
  for (const auto& t : tenants)
    if (t.tenantId) tenantsById[*t.tenantId] = &t;
  std::unordered_map<std::string, std::vector<const ContractModel*>> contractsByProperty;
  for (const auto& c : contracts) contractsByProperty[c.propertyId.value_or(kUnknownUnit)].push_back(&c);
  std::unordered_map<std::string, LatestPayment> latestByAgreement;
  for (const auto& p : payments) latestByAgreement[p.agreementId.value_or(kUnknownUnit)].offer(p);
  // The first agreement of each contract, in ledger order.
  std::unordered_map<std::string, const AgreementModel*> agreementByContract;
  for (const auto& a : agreements)
    if (a.contractId) agreementByContract.emplace(*a.contractId, &a);

  auto leases = std::make_shared<UnitOccupancy::LeaseList>();
  auto index = std::make_shared<UnitOccupancy::LeaseIndex>();
  for (const auto& property : properties) {
    if (!property.propertyId) continue;
    const std::string& id = *property.propertyId;
    auto group = contractsByProperty.find(id);
    if (group == contractsByProperty.end()) continue;
    // The first contract in list order that is open and has a tenant runs the unit. An open
    // contract without a tenant is passed over, and a later one can still be taken.
    const ContractModel* running = nullptr;
    for (const auto* c : group->second) {
      if (c->isOpen() && c->tenantId) {
        running = c;
        break;
      }
    }
    // The search stops at the running contract: if that one has no id or no agreement, the unit
    // has no lease, even when another open contract follows.
    if (!running || !running->contractId) continue;
    auto a = agreementByContract.find(*running->contractId);
    if (a == agreementByContract.end()) continue;
    const AgreementModel& agreement = *a->second;
    const PaymentModel* latest = nullptr;
    // An agreement without an id, or without payments, leaves `latest` null, and makeLease then
    // fills in emptyPayment().
    if (agreement.agreementId)
      if (auto paid = latestByAgreement.find(*agreement.agreementId); paid != latestByAgreement.end())
        latest = paid->second.payment;
    const auto t = tenantsById.find(*running->tenantId);
    auto lease = makeLease(*running, agreement, latest, t == tenantsById.end() ? nullptr : t->second, property);
    // A property listed twice keeps its first place and the later entry's values, as a map would.
    if (auto known = index->find(id); known != index->end()) {
      (*leases)[known->second] = std::move(lease);
    } else {
      (*index)[id] = leases->size();
      leases->push_back(std::move(lease));
    }
  }
  out.leases_ = std::move(leases);
  out.leaseIndex_ = std::move(index);
  return out;
}

// `held` has to be the occupancy of `before`, because units that are not reached keep their leases
// from it unchecked.
UnitOccupancy updateUnitOccupancy(const UnitOccupancy& held, const LedgerData& before, const LedgerData& after,
                                  const LedgerKeys& keys, const std::vector<PropertyModel>& properties) {
  // The rows that may differ, as patchLedger replaces them.
  const std::set<std::string>& contracts = keys.contracts;
  std::set<std::string> agreements = keys.agreements;
  // Both ledgers are scanned, as a deleted agreement shows up only in `before` and a new one only
  // in `after`.
  for (const auto* d : {&before, &after})
    for (const auto& a : d->agreements)
      if (idIn(contracts, a.contractId) && a.agreementId) agreements.insert(*a.agreementId);
  std::set<std::string> tenants = keys.tenants;
  for (const auto* d : {&before, &after})
    for (const auto& c : d->contracts)
      if (idIn(contracts, c.contractId) && c.tenantId) tenants.insert(*c.tenantId);

  // The units those rows reach: those of the contracts, of the contracts the agreements name (an agreement's
  // payments count only through its contract), and of the leases whose tenant row changed.
  std::unordered_set<std::string> units;
  // Collects contracts that are not keys themselves but are named by a changed agreement, before
  // or after. An agreement moved from one contract to another thus reaches the units of both.
  std::unordered_set<std::string> namedContracts;
  for (const auto* d : {&before, &after})
    for (const auto& a : d->agreements)
      if (idIn(agreements, a.agreementId) && a.contractId && !contracts.count(*a.contractId))
        namedContracts.insert(*a.contractId);
  // Contract c1 moved from unit u1 to u2 is found under u1 in `before` and under u2 in `after`, so
  // both units are worked out again: the one it left and the one it joined.
  for (const auto* d : {&before, &after})
    for (const auto& c : d->contracts)
      if (idIn(contracts, c.contractId) || (c.contractId && namedContracts.count(*c.contractId)))
        units.insert(c.propertyId.value_or(kUnknownUnit));

  // A tenant row changed when its rows of that id differ, in order, between the two ledgers.
  std::map<std::string, std::pair<std::vector<const TenantModel*>, std::vector<const TenantModel*>>> tenantRows;
  if (!tenants.empty()) {
    for (const auto& t : before.tenants)
      if (idIn(tenants, t.tenantId)) tenantRows[*t.tenantId].first.push_back(&t);
    for (const auto& t : after.tenants)
      if (idIn(tenants, t.tenantId)) tenantRows[*t.tenantId].second.push_back(&t);
  }
  // The keys list tenants that were read again, not tenants that differ. Comparing the rows avoids
  // redoing units and regrouping tenants when a read brought back the same values.
  std::set<std::string> changedTenants;
  for (const auto& [id, rows] : tenantRows) {
    const auto& [was, now] = rows;
    const bool same = was.size() == now.size() &&
                      std::equal(was.begin(), was.end(), now.begin(), [](auto* x, auto* y) { return *x == *y; });
    if (!same) changedTenants.insert(id);
  }
  // Copies the shared pointers, not the data behind them. The parts below are replaced by new
  // objects and not edited, since `held` still refers to the old ones.
  UnitOccupancy out = held;
  if (!changedTenants.empty()) {
    out.tenantsByProperty_ = tenantsByPropertyOf(after.tenants);
    // A tenant's row is copied into the lease, so a lease goes stale when only that row changed.
    // Its property id can be read directly, because leases are made only for properties that have
    // one.
    for (const auto& lease : held.leaseList())
      if (idIn(changedTenants, lease->contract.tenantId)) units.insert(*lease->property.propertyId);
  }
  const auto& byId = held.propertiesById();
  // Units that `held` has no property for cannot have a lease, and dropping them here is what lets
  // byId.at below find each remaining unit.
  std::erase_if(units, [&](const std::string& id) { return !byId.count(id); });
  if (units.empty()) return out;

  // Each reached unit worked out again from `after`, as the full build does.
  std::unordered_map<std::string, const ContractModel*> running;
  for (const auto& c : after.contracts) {
    const std::string& unit = c.propertyId.value_or(kUnknownUnit);
    // emplace keeps the first match, the same choice as the break in the full build.
    if (c.isOpen() && c.tenantId && units.count(unit)) running.emplace(unit, &c);
  }
  std::unordered_map<std::string, const AgreementModel*> agreementOf;  // by contract id
  std::unordered_map<std::string, const TenantModel*> tenantOf;
  for (const auto& [unit, c] : running) {
    // The maps are seeded with just the ids that the running contracts need, so the passes over
    // agreements and tenants below pick out those rows and ignore the rest. An entry that stays
    // null means no such row exists.
    if (c->contractId) agreementOf.emplace(*c->contractId, nullptr);
    tenantOf.emplace(*c->tenantId, nullptr);
  }
  for (const auto& a : after.agreements)
    if (a.contractId)
      if (auto it = agreementOf.find(*a.contractId); it != agreementOf.end() && !it->second) it->second = &a;
  for (const auto& t : after.tenants)
    if (t.tenantId)
      if (auto it = tenantOf.find(*t.tenantId); it != tenantOf.end()) it->second = &t;  // the last of an id
  std::unordered_map<std::string, LatestPayment> latestOf;
  // Each agreement in use gets an entry even if it has no payments, so the later latestOf.at finds
  // one, with a null payment in that case.
  for (const auto& [contract, a] : agreementOf)
    if (a && a->agreementId) latestOf.emplace(*a->agreementId, LatestPayment{});
  if (!latestOf.empty())
    for (const auto& p : after.payments)
      if (auto it = latestOf.find(p.agreementId.value_or(kUnknownUnit)); it != latestOf.end()) it->second.offer(p);

  std::unordered_map<std::string, std::shared_ptr<const UnitLease>> redone;  // null: no lease now
  bool moved = false;  // a unit gained or lost its lease: the order is made again
  for (const auto& unit : units) {
    std::shared_ptr<const UnitLease> lease;
    // A unit without a running contract, or whose contract lacks an id or an agreement, leaves
    // `lease` null, which is stored as the sign that the unit has none now.
    if (auto r = running.find(unit); r != running.end() && r->second->contractId) {
      const ContractModel& c = *r->second;
      if (const AgreementModel* a = agreementOf.at(*c.contractId)) {
        const PaymentModel* latest = nullptr;
        if (a->agreementId) latest = latestOf.at(*a->agreementId).payment;
        lease = makeLease(c, *a, latest, tenantOf.at(*c.tenantId), byId.at(unit));
      }
    }
    // True when just one side has a lease. A lease that changed only its contents leaves the flag
    // alone, because positions in the list stay valid.
    moved = moved || (held.leaseOf(unit) != nullptr) != (lease != nullptr);
    redone.emplace(unit, std::move(lease));
  }

  auto leases = std::make_shared<UnitOccupancy::LeaseList>();
  if (!moved) {
    *leases = held.leaseList();
    // The same units have leases as before, so new leases are written over the old ones at their
    // known positions, and the index in `out` stays the one shared with `held`.
    for (const auto& [unit, lease] : redone)
      if (lease) (*leases)[held.leaseIndex_->at(unit)] = lease;
    out.leases_ = std::move(leases);
    return out;
  }
  // One lease gained or lost shifts the positions after it: if the second of three leases goes,
  // the third moves from position 2 to 1. List and index are therefore made again in the order of
  // `properties`.
  auto index = std::make_shared<UnitOccupancy::LeaseIndex>();
  for (const auto& property : properties) {
    if (!property.propertyId) continue;
    const std::string& id = *property.propertyId;
    // A property listed twice keeps its first place. Its lease already carries the later entry's
    // values, since those are what the held properties by id contain.
    if (index->count(id)) continue;
    std::shared_ptr<const UnitLease> lease;
    // A redone unit is taken from `redone` even when its lease is null; falling through to `held`
    // would bring back a lease that has ended. Other units share their held lease object.
    if (auto r = redone.find(id); r != redone.end()) lease = r->second;
    else if (held.leaseOf(id)) lease = held.leaseList()[held.leaseIndex_->at(id)];
    if (!lease) continue;
    (*index)[id] = leases->size();
    leases->push_back(std::move(lease));
  }
  out.leases_ = std::move(leases);
  out.leaseIndex_ = std::move(index);
  return out;
}

}  // namespace tenvora
