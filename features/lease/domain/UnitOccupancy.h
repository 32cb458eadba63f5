#pragma once
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/property/domain/PropertyModel.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/domain/LedgerPatch.h"

namespace tenvora {

// The running lease of one unit.
struct UnitLease {
  ContractModel contract;
  AgreementModel agreement;
  PaymentModel payment;  // the agreement's latest payment, or emptyPayment()
  std::optional<TenantModel> tenant;  // none when the ledger has no tenant of that id
  PropertyModel property;

  LeaseRecord asLeaseRecord() const { return {agreement, contract, payment, tenant}; }
  bool operator==(const UnitLease&) const = default;
};

// Which lease runs on each unit, derived from a ledger and the property list; never stored. Its parts are shared
// by every copy and by the occupancy a few writes later, so a copy costs a few counters and an update only the
// units it touched.
class UnitOccupancy {
 public:
  using PropertiesById = std::unordered_map<std::string, PropertyModel>;
  // Tenants by the unit they occupy (none: unassigned), in ledger order.
  using TenantsByProperty = std::map<std::optional<std::string>, std::vector<TenantModel>>;
  using LeaseList = std::vector<std::shared_ptr<const UnitLease>>;

  const PropertiesById& propertiesById() const;
  const TenantsByProperty& tenantsByProperty() const;
  // One entry per unit with a running lease, in the order of the property list.
  auto leases() const { return std::views::transform(leaseList(), Deref{}); }

  // The running lease of a unit, or null.
  const UnitLease* leaseOf(const std::string& propertyId) const;
  // The tenants placed on a unit (empty when none).
  const std::vector<TenantModel>& tenantsOn(const std::optional<std::string>& propertyId) const;

  bool operator==(const UnitOccupancy& o) const;

 private:
  struct Deref {
    const UnitLease& operator()(const std::shared_ptr<const UnitLease>& lease) const { return *lease; }
  };
  using LeaseIndex = std::unordered_map<std::string, std::size_t>;
  const LeaseList& leaseList() const;

  friend UnitOccupancy computeUnitOccupancy(const std::vector<AgreementModel>&, const std::vector<ContractModel>&,
                                            const std::vector<PaymentModel>&, const std::vector<PropertyModel>&,
                                            const std::vector<TenantModel>&);
  friend UnitOccupancy updateUnitOccupancy(const UnitOccupancy&, const LedgerData&, const LedgerData&,
                                           const LedgerKeys&, const std::vector<PropertyModel>&);

  std::shared_ptr<const PropertiesById> propertiesById_;
  std::shared_ptr<const TenantsByProperty> tenantsByProperty_;
  std::shared_ptr<const LeaseList> leases_;
  std::shared_ptr<const LeaseIndex> leaseIndex_;
};

// A unit runs the first open contract (ledger order) on it that names a tenant, when that contract has an
// agreement. Pure: missing links give no lease, no tenant or emptyPayment, never a failure.
UnitOccupancy computeUnitOccupancy(const std::vector<AgreementModel>& agreements,
                                   const std::vector<ContractModel>& contracts,
                                   const std::vector<PaymentModel>& payments, const std::vector<PropertyModel>& properties,
                                   const std::vector<TenantModel>& tenants);

// The occupancy of `after`, where `held` is that of `before` over the same `properties` and `after` differs from
// `before` at most in the rows patchLedger replaces for `keys` (their contracts, those contracts' agreements and
// the agreements of `keys`, those agreements' payments, and the tenants of `keys` or named by those contracts).
// Only the units those rows reach are worked out again; the result equals computeUnitOccupancy of `after`.
UnitOccupancy updateUnitOccupancy(const UnitOccupancy& held, const LedgerData& before, const LedgerData& after,
                                  const LedgerKeys& keys, const std::vector<PropertyModel>& properties);

// The running leases in property-list order: where the due schedule starts.
inline auto unitLeasesOf(const UnitOccupancy& occupancy) { return occupancy.leases(); }

}  // namespace tenvora
