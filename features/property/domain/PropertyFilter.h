#pragma once
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/data/models/Contract.h"
#include "core/data/models/Tenant.h"
#include "core/foundation/Enums.h"
#include "features/property/domain/HierarchyWalks.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// The contracts and tenants the catalogue's predicates read, in ledger order.
struct PropertyLedger {
  std::vector<Contract> contracts;
  std::vector<Tenant> tenants;
};

// Occupancy texts.
inline constexpr const char* kVacant = "vacant";
inline constexpr const char* kPartiallyOccupied = "partiallyOccupied";
inline constexpr const char* kRentedSp = "rentedSp";
inline constexpr const char* kPending = "pending";

// Pure functions over one node list and ledger. Parent chains that loop or name a missing node end each
// walk at the first repeated or missing id.

// Every node below `node` (children as a group, then each child's descendants), each once.
std::vector<PropertyModel> descendantsOf(const PropertyModel& node, const std::vector<PropertyModel>& nodes);
bool isActiveContractOf(const Contract& contract, const std::string& id);
bool isPartiallyOccupied(const PropertyModel& node, const PropertyLedger& ledger, const std::vector<PropertyModel>& nodes);
// "vacant", "rentedSp" or "pending".
std::string occupancyStatus(const PropertyModel& node, const PropertyLedger& ledger, const std::vector<PropertyModel>& nodes);
bool hasOwnTenantContract(const PropertyModel& node, const PropertyLedger& ledger);

struct RoomCounts {
  double bathrooms = 0;
  double bedrooms = 0;
  bool operator==(const RoomCounts&) const = default;
};
// The node's own counts when it has any; else, below a non-site node with an id, the sum of its children's
// (a child with counts of its own stops the descent; each id is summed once, so looping links end).
RoomCounts roomCountsOf(const PropertyModel& node, const std::vector<PropertyModel>& nodes);
RoomCounts sumRoomCountsBelow(const std::string& id, const std::vector<PropertyModel>& nodes);
// The same over a list's index, for callers that ask for many nodes of one list.
RoomCounts roomCountsOf(const PropertyModel& node, const PropertyIndex& index);
RoomCounts sumRoomCountsBelow(const std::string& id, const PropertyIndex& index);
bool hasOrphanLease(const PropertyModel& node, const PropertyLedger& ledger, const std::vector<PropertyModel>& nodes);

// Shortest text that reads back as the same number, ".0" on whole values ("2.0", "1.5"); empty when missing.
std::string numberText(const std::optional<double>& value);
// Lower-cases ASCII and the Latin, Greek and Cyrillic letters Qt knows; Ethiopic has no case.
std::string lowerText(const std::string& text);

// The ids of the tenants whose full or business name contains the query (lower-cased, trimmed).
std::unordered_set<std::string> tenantIdsMatching(const std::string& query, const std::vector<Tenant>& tenants);
// The query arrives lower-cased and trimmed.
bool matchesSearch(const PropertyModel& node, const std::string& query, PropertySearchType type,
                   const std::vector<Tenant>& tenants, const std::vector<Contract>& contracts);
// The same with the matching tenant ids worked out once per query.
bool matchesSearch(const PropertyModel& node, const std::string& query, PropertySearchType type,
                   const std::unordered_set<std::string>& matchingTenants, const std::vector<Contract>& contracts);
bool matchesSearchOrAncestor(const std::vector<PropertyModel>& nodes, const std::vector<Contract>& contracts,
                             const PropertyModel& node, const std::string& query, PropertySearchType type,
                             const std::vector<Tenant>& tenants);

}  // namespace tenvora
