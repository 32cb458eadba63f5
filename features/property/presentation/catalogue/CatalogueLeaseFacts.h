#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/foundation/Enums.h"
#include "features/property/domain/PropertyFilter.h"

namespace tenvora {

// What the catalogue reads of the lease and ledger states, as the lease feature hands it over: a snapshot
// made once per state change.
struct CatalogueTenant {
  std::optional<std::string> tenantId;
  std::string firstName;
  std::optional<std::string> lastName;
  bool operator==(const CatalogueTenant&) const = default;
};

// One lease record: its contract's property, type and state, its tenant, and the record itself for the
// per-unit tab view (opaque here).
struct CatalogueLease {
  std::optional<std::string> propertyId;
  std::optional<PropertyType> propertyType;
  bool contractOpen = true;            // no contractEndedOn
  bool contractHasEndDate = false;     // a term end is set
  std::optional<CatalogueTenant> tenant;
  std::any record;
};

struct CatalogueLeaseFacts {
  bool leaseLoading = false;
  bool leasesLoaded = false;
  std::vector<CatalogueLease> leases;  // the lease list, in its order
  bool ledgerLoaded = false;
  std::unordered_map<std::string, CatalogueLease> unitLeases;                    // running lease per unit
  std::unordered_map<std::string, std::vector<CatalogueTenant>> tenantsByNode;   // assigned tenants, ledger order
  std::unordered_map<std::string, std::optional<std::string>> ledgerParents;     // parent links of the ledger's nodes
  PropertyLedger ledger;  // the ledger's contracts and tenants
};

// "First Last", trimmed; a missing last name counts as empty.
std::string tenantDisplayName(const CatalogueTenant& tenant);

}  // namespace tenvora
