#pragma once
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/property/domain/PropertyModel.h"
#include "features/lease/domain/LeaseModels.h"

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

// Which lease runs on each unit, derived from a ledger and the property list; never stored.
struct UnitOccupancy {
  std::unordered_map<std::string, PropertyModel> propertiesById;
  // Tenants by the unit they occupy (none: unassigned), in ledger order.
  std::map<std::optional<std::string>, std::vector<TenantModel>> tenantsByProperty;
  // One entry per unit with a running lease, in the order of the property list.
  std::vector<UnitLease> leases;

  // The running lease of a unit, or null.
  const UnitLease* leaseOf(const std::string& propertyId) const;
  // The tenants placed on a unit (empty when none).
  const std::vector<TenantModel>& tenantsOn(const std::optional<std::string>& propertyId) const;

  bool operator==(const UnitOccupancy& o) const {
    return leases == o.leases && tenantsByProperty == o.tenantsByProperty && propertiesById == o.propertiesById;
  }

 private:
  friend UnitOccupancy computeUnitOccupancy(const std::vector<AgreementModel>&, const std::vector<ContractModel>&,
                                            const std::vector<PaymentModel>&, const std::vector<PropertyModel>&,
                                            const std::vector<TenantModel>&);
  std::unordered_map<std::string, std::size_t> leaseIndex_;
};

// A unit runs the first open contract (ledger order) on it that names a tenant, when that contract has an
// agreement. Pure: missing links give no lease, no tenant or emptyPayment, never a failure.
UnitOccupancy computeUnitOccupancy(const std::vector<AgreementModel>& agreements,
                                   const std::vector<ContractModel>& contracts,
                                   const std::vector<PaymentModel>& payments, const std::vector<PropertyModel>& properties,
                                   const std::vector<TenantModel>& tenants);

// The running leases in property-list order: where the due schedule starts.
inline const std::vector<UnitLease>& unitLeasesOf(const UnitOccupancy& occupancy) { return occupancy.leases; }

}  // namespace tenvora
