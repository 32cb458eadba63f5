/*
 * Works out what a catalogue card says about occupancy. deriveCardFacts combines the node, the
 * property tree and the lease and ledger snapshot into one set of facts, and the ribbon, pending
 * mark and footer are then chosen from those facts alone. The ledger is asked first for a node's
 * own lease and the lease list fills in when it has none. Only a node without a lease of its own
 * is checked for leased relatives. The quick-action state is separate and reads the lease list
 * directly.
 */
#include "features/property/presentation/catalogue/PropertyCardFacts.h"

#include <QString>

#include <deque>
#include <unordered_set>

namespace tenvora {

std::string tenantDisplayName(const CatalogueTenant& t) {
  return QString::fromStdString(t.firstName + " " + t.lastName.value_or("")).trimmed().toStdString();
}

namespace {

// The node must have an id, which deriveCardFacts checks beforehand. An entry in the map settles
// the answer even when its list is empty; the slower search runs only for a node the map does not
// know.
bool anyDescendantLeased(const PropertyModel& node, const std::vector<PropertyModel>& all, const DescendantsMap& map,
                         const CatalogueLeaseFacts& facts) {
  const std::string& id = *node.propertyId;
  if (auto it = map.find(id); it != map.end()) {
    for (const auto& d : it->second)
      if (d.propertyId && facts.unitLeases.count(*d.propertyId)) return true;
    return false;
  }
  // Not in the map: breadth first over the list's children, each id once.
  std::unordered_map<std::string, std::vector<const PropertyModel*>> children;
  for (const auto& n : all)
    if (n.parentId) children[*n.parentId].push_back(&n);
  // Starting with the node's own id as seen keeps a loop of parent links from queueing it again.
  std::unordered_set<std::string> seen{id};
  std::deque<std::string> queue{id};
  while (!queue.empty()) {
    const std::string current = queue.front();
    queue.pop_front();
    auto it = children.find(current);
    if (it == children.end()) continue;
    for (const auto* c : it->second) {
      if (!c->propertyId || !seen.insert(*c->propertyId).second) continue;
      if (facts.unitLeases.count(*c->propertyId)) return true;
      queue.push_back(*c->propertyId);
    }
  }
  return false;
}

// Climbs by the ledger's parent links, not the catalogue list, so it also works when the ancestors
// are not in that list. The step limit is what ends a loop here, as visited ids are not recorded.
bool anyAncestorLeased(const PropertyModel& node, const CatalogueLeaseFacts& facts) {
  auto parent = node.parentId;
  for (int step = 0; parent && step < kRelativeWalkLimit; ++step) {
    if (facts.unitLeases.count(*parent)) return true;
    auto it = facts.ledgerParents.find(*parent);
    if (it == facts.ledgerParents.end()) break;
    parent = it->second;
  }
  return false;
}

}  // namespace

PropertyCardFacts deriveCardFacts(const PropertyModel& node, const std::vector<PropertyModel>& allProperties,
                                  const DescendantsMap& descendantsById, const CatalogueLeaseFacts& facts) {
  PropertyCardFacts f;
  f.leaseLoading = facts.leaseLoading;
  f.nodeType = propertyTypeFromText(node.propertyType);
  // Without an id nothing can be looked up, so the card keeps the defaults: no lease, no tenant,
  // vacant.
  if (!node.propertyId) return f;
  const std::string& id = *node.propertyId;
  if (facts.ledgerLoaded) {
    if (auto it = facts.unitLeases.find(id); it != facts.unitLeases.end()) f.lease = it->second;
  }
  // Also reached when the ledger is loaded but has no lease for this node. The first open contract
  // wins; otherwise the last match is used. Closed, open, closed gives the second record, and
  // closed, closed also gives the second.
  if (!f.lease && facts.leasesLoaded) {
    const CatalogueLease* last = nullptr;
    for (const auto& l : facts.leases) {
      if (l.propertyId != id) continue;
      if (l.contractOpen) {
        last = &l;
        break;
      }
      last = &l;
    }
    if (last) f.lease = *last;
  }
  f.hasLease = f.lease.has_value();
  if (facts.ledgerLoaded) {
    if (auto it = facts.tenantsByNode.find(id); it != facts.tenantsByNode.end() && !it->second.empty())
      f.assignedTenant = it->second.front();
  }
  f.hasTenant = f.assignedTenant.has_value();
  // Skipped for a node with its own lease, since that alone decides the ribbon, and before the
  // ledger is loaded, since both walks rely on its data.
  if (facts.ledgerLoaded && !f.hasLease)
    f.occupiedViaRelative = anyDescendantLeased(node, allProperties, descendantsById, facts) || anyAncestorLeased(node, facts);
  f.isVacant = !f.hasLease && !f.occupiedViaRelative && !f.hasTenant;
  if (f.hasLease && f.lease->tenant) f.leaseTenantName = tenantDisplayName(*f.lease->tenant);
  // The assigned tenant's name takes precedence here, while the tenant field below prefers the
  // lease's tenant. The two can therefore describe different people while a change of tenant is
  // pending.
  if (f.hasTenant) f.tenantName = tenantDisplayName(*f.assignedTenant);
  else if (f.leaseTenantName) f.tenantName = f.leaseTenantName;
  f.tenant = f.hasLease ? f.lease->tenant : f.assignedTenant;
  return f;
}

// The order matters: a node's own lease outranks a relative's. None is left for a node with an
// assigned tenant but no lease on it or its relatives.
OccupancyRibbon ribbonFor(const PropertyCardFacts& f) {
  if (f.hasLease) return OccupancyRibbon::rented;
  if (f.occupiedViaRelative) return OccupancyRibbon::occupied;
  if (f.isVacant) return OccupancyRibbon::vacant;
  return OccupancyRibbon::none;
}

bool isPending(const PropertyCardFacts& f) {
  if (f.hasTenant && !f.hasLease) return true;
  if (!f.hasLease || !f.hasTenant) return false;
  // A lease without a tenant yields no id, so an assigned tenant who has an id counts as pending
  // beside it.
  const auto leaseTenant = f.lease->tenant ? f.lease->tenant->tenantId : std::nullopt;
  return f.assignedTenant->tenantId != leaseTenant;
}

FooterChoice footerFor(const PropertyModel& /*node*/, const PropertyCardFacts& f, const QString& title) {
  if (f.leaseLoading) return {FooterAction::loading, "loading", true};
  if (f.hasLease) {
    // The lease's own tenant is named first, so a pending newcomer does not replace the current
    // one in the footer. If no name is found, the rules below still apply.
    std::string name = f.leaseTenantName.value_or("");
    if (name.empty()) name = f.tenantName.value_or("");
    if (name.empty() && f.tenant) name = tenantDisplayName(*f.tenant);
    if (!name.empty()) return {FooterAction::tenantLedger, QString::fromStdString(name), false};
  }
  if (f.nodeType == PropertyType::room && !f.occupiedViaRelative) {
    // A room with a lease but no usable name is offered "addTenant"; one with a tenant and no
    // lease is offered "createLease".
    if (!f.hasTenant || f.hasLease) return {FooterAction::addTenant, "addTenant", true};
    return {FooterAction::createLease, "createLease", true};
  }
  return {FooterAction::typeButton, title, false};
}

QuickActionLeaseState quickActionLeaseState(const CatalogueLeaseFacts& facts, const std::string& nodeId, PropertyType nodeType) {
  if (facts.leaseLoading) return {true, false};
  if (!facts.leasesLoaded) return {false, false};
  for (const auto& l : facts.leases)
    if (l.propertyId == nodeId && l.propertyType == nodeType) return {false, true};
  return {false, false};
}

}  // namespace tenvora
