/*
 * Decides which properties of the catalogue survive the advanced filters. Filtering takes two
 * passes: the first tests each candidate against every set criterion, the second drops a parent
 * when one of its direct children passed as well, with a few exceptions. applyAdvancedFilterPass
 * first asks a CatalogueIndex for the result and runs the two passes itself only when the index
 * gives none. The context carries plain pointers to the caller's data, of which nodes and filters
 * must be set.
 */
#include "features/property/domain/AdvancedPropertyFilters.h"

#include "features/property/domain/CatalogueIndex.h"

namespace tenvora {

AdvancedPropertyFilters AdvancedPropertyFilters::copyWith(const Changes& c) const {
  AdvancedPropertyFilters out = *this;
  if (c.propertyTypes) out.propertyTypes = *c.propertyTypes;
  if (c.occupancyStatuses) out.occupancyStatuses = *c.occupancyStatuses;
  if (c.bedroomRange) out.bedroomRange = *c.bedroomRange;
  if (c.bathroomRange) out.bathroomRange = *c.bathroomRange;
  if (c.areaRange) out.areaRange = *c.areaRange;
  // Unwraps only the outer optional, so an inner none is assigned and clears the flag, while an
  // outer none never gets here.
  if (c.unresolvedTasks) out.unresolvedTasks = *c.unresolvedTasks;
  if (c.doubleOccupied) out.doubleOccupied = *c.doubleOccupied;
  if (c.orphanLease) out.orphanLease = *c.orphanLease;
  return out;
}

const AdvancedPropertyFilters& defaultAdvancedFilters() {
  static const AdvancedPropertyFilters defaults{};
  return defaults;
}

bool hasActiveAdvancedFilters(const AdvancedPropertyFilters& f) {
  const auto& d = defaultAdvancedFilters();
  // The flags are tested for having a value, not for being true, so unresolvedTasks set to false
  // counts as active. A range is active once it differs from its default, such as bedrooms 1 to 10
  // instead of 0 to 10.
  return !f.propertyTypes.empty() || !f.occupancyStatuses.empty() || f.bedroomRange != d.bedroomRange ||
         f.bathroomRange != d.bathroomRange || f.areaRange != d.areaRange || f.unresolvedTasks || f.doubleOccupied ||
         f.orphanLease;
}

int activeAdvancedFilterCount(const AdvancedPropertyFilters& f) {
  const auto& d = defaultAdvancedFilters();
  return int(!f.propertyTypes.empty()) + int(!f.occupancyStatuses.empty()) + int(f.bedroomRange != d.bedroomRange) +
         int(f.bathroomRange != d.bathroomRange) + int(f.areaRange != d.areaRange) + int(f.unresolvedTasks.has_value());
}

bool matchesAdvancedFilters(const PropertyModel& node, const AdvancedFilterContext& c) {
  const auto& f = *c.filters;
  const auto& nodes = *c.nodes;
  static const PropertyLedger kNoLedger;
  const PropertyLedger& ledger = c.ledger ? *c.ledger : kNoLedger;
  if (!f.propertyTypes.empty() && (!node.propertyType || !f.propertyTypes.count(*node.propertyType))) return false;
  if (!f.occupancyStatuses.empty()) {
    // Partial occupancy is tested on its own first; if it is wanted and holds, the exact status no
    // longer matters. Otherwise the status must be in the set, and a rentedSp node must also have
    // a tenant contract of its own.
    const bool partial = f.occupancyStatuses.count(kPartiallyOccupied) && isPartiallyOccupied(node, ledger, nodes);
    if (!partial) {
      const std::string s = occupancyStatus(node, ledger, nodes);
      if (!f.occupancyStatuses.count(s)) return false;
      if (s == kRentedSp && !hasOwnTenantContract(node, ledger)) return false;
    }
  }
  const RoomCounts rooms = roomCountsOf(node, nodes);
  if (!f.bedroomRange.contains(rooms.bedrooms) || !f.bathroomRange.contains(rooms.bathrooms)) return false;
  // A missing area counts as 0, so it passes the default range but fails one that starts at 1.
  if (!f.areaRange.contains(node.propertyArea.value_or(0))) return false;
  // Only true filters here; false behaves like unset. The node needs at least two contracts
  // without an end date. The id check stops a node without an id from matching contracts that have
  // none either.
  if (f.doubleOccupied == true) {
    int open = 0;
    for (const auto& k : ledger.contracts)
      if (!k.contractEndedOn && node.propertyId && k.propertyId == node.propertyId) ++open;
    if (open <= 1) return false;
  }
  if (f.unresolvedTasks) {
    // A node counts as unresolved through itself or any descendant. Without an id set the answer
    // stays false, so a filter of true rejects the node and false lets it through.
    bool h = false;
    if (c.unresolvedIds) {
      h = node.propertyId && c.unresolvedIds->count(*node.propertyId);
      if (!h)
        for (const auto& d : descendantsOf(node, nodes))
          if (d.propertyId && c.unresolvedIds->count(*d.propertyId)) {
            h = true;
            break;
          }
    }
    if (h != *f.unresolvedTasks) return false;
  }
  if (f.orphanLease) {
    const bool o = node.propertyId ? hasOrphanLease(node, ledger, nodes) : false;
    if (o != *f.orphanLease) return false;
  }
  return true;
}

bool isMostSpecificMatch(const PropertyModel& node, const AdvancedFilterContext& c, const std::vector<PropertyModel>& passed) {
  const auto& f = *c.filters;
  const auto hasChildIn = [&](const std::vector<PropertyModel>& list) {
    // Without this check, a node lacking an id would equal the empty parentId of every root and
    // seem to have children.
    if (!node.propertyId) return false;
    for (const auto& n : list)
      if (n.parentId == node.propertyId) return true;
    return false;
  };
  if (!hasChildIn(*c.nodes)) return true;
  // A parent listed as unresolved itself stays even if a child passed, since the child does not
  // stand for the parent's own entry. One that matched only through a descendant gets no such
  // exception.
  if (f.unresolvedTasks == true && c.unresolvedIds && node.propertyId && c.unresolvedIds->count(*node.propertyId)) return true;
  static const PropertyLedger kNoLedger;
  if (f.occupancyStatuses.count(kPartiallyOccupied) && isPartiallyOccupied(node, c.ledger ? *c.ledger : kNoLedger, *c.nodes))
    return true;
  return !hasChildIn(passed);
}

std::vector<PropertyModel> applyAdvancedFilterPass(const std::vector<PropertyModel>& nodes, const AdvancedPropertyFilters& f,
                                                   const std::unordered_set<std::string>& unresolvedIds,
                                                   const PropertyLedger& ledger, const std::vector<PropertyModel>& candidates) {
  CatalogueIndex index(nodes);
  // A non-owning handle: the caller's ledger outlives this call.
  index.setLedger(std::shared_ptr<const PropertyLedger>(std::shared_ptr<void>(), &ledger));
  if (auto out = index.filterPass(candidates, f, unresolvedIds)) return std::move(*out);
  // Candidates from outside the list: node by node.
  const AdvancedFilterContext c{&nodes, &f, &unresolvedIds, &ledger};
  std::vector<PropertyModel> passed;
  for (const auto& n : candidates)
    if (matchesAdvancedFilters(n, c)) passed.push_back(n);
  std::vector<PropertyModel> out;
  for (const auto& n : passed)
    if (isMostSpecificMatch(n, c, passed)) out.push_back(n);
  return out;
}

}  // namespace tenvora
