/*
 * Derives facts about a node from its place in the tree and from the ledger: occupancy, room
 * totals, leases without a known tenant, and whether a search text matches. Occupancy looks at the
 * node's own tenant and contracts first, then at its ancestors, then at its descendants. Room
 * totals stop at the first node on each branch that states its own counts. Search compares
 * lower-cased text and may accept a node because an ancestor matches. Walks over parent links
 * track visited ids, so looping data still terminates.
 */
#include "features/property/domain/PropertyFilter.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace tenvora {
namespace {

bool isSet(const std::optional<std::string>& s) { return s.has_value(); }

// The first node with a duplicated id wins here, whereas PropertyIndex keeps the last.
const PropertyModel* firstWithId(const std::string& id, const std::vector<PropertyModel>& nodes) {
  for (const auto& n : nodes)
    if (n.propertyId == id) return &n;
  return nullptr;
}

bool anyActiveFor(const std::string& id, const PropertyLedger& ledger) {
  for (const auto& c : ledger.contracts)
    if (isActiveContractOf(c, id)) return true;
  return false;
}

const Tenant* firstTenantOf(const std::string& id, const std::vector<Tenant>& tenants) {
  for (const auto& t : tenants)
    if (t.propertyId == id) return &t;
  return nullptr;
}

// Case matters, so callers lower-case both sides first. An empty query is found in any text.
bool contains(const std::string& text, const std::string& query) { return text.find(query) != std::string::npos; }

}  // namespace

// Returns copies of everything below the node, leaving out the node itself. Children without an id
// are included but can't be walked into, because no parent link can name them.
std::vector<PropertyModel> descendantsOf(const PropertyModel& node, const std::vector<PropertyModel>& nodes) {
  std::vector<PropertyModel> out;
  if (!node.propertyId) return out;
  std::unordered_map<std::string, std::vector<const PropertyModel*>> children;
  for (const auto& n : nodes)
    if (n.parentId) children[*n.parentId].push_back(&n);
  std::unordered_set<std::string> walked{*node.propertyId};
  // Each group of children is appended whole, then each child's own group, depth first.
  std::vector<const PropertyModel*> seen;
  // A lambda can't name itself, so it receives itself as `self`. If N has children A and B, A has
  // A1 and B has B1, the order is A, B, A1, B1.
  const auto walk = [&](const std::string& id, auto& self) -> void {
    auto it = children.find(id);
    if (it == children.end()) return;
    std::vector<const PropertyModel*> group;
    // The whole group is chosen before its ids are marked, so siblings sharing an id are both
    // kept, while an id met higher up or in an earlier branch is skipped.
    for (const auto* c : it->second) {
      if (c->propertyId && walked.count(*c->propertyId)) continue;
      group.push_back(c);
    }
    for (const auto* c : group) {
      if (c->propertyId) walked.insert(*c->propertyId);
      out.push_back(*c);
    }
    for (const auto* c : group)
      if (c->propertyId) self(*c->propertyId, self);
  };
  walk(*node.propertyId, walk);
  return out;
}

// A contract without a property id never matches, since an empty optional doesn't equal a string.
// One without a tenant id is not active either.
bool isActiveContractOf(const Contract& contract, const std::string& id) {
  return !contract.contractEndedOn && contract.propertyId == id && isSet(contract.tenantId);
}

// True when some but not all descendants have an active contract: of three, one or two give true,
// none or three give false. The node's own contract plays no part.
bool isPartiallyOccupied(const PropertyModel& node, const PropertyLedger& ledger, const std::vector<PropertyModel>& nodes) {
  const auto below = descendantsOf(node, nodes);
  if (below.empty()) return false;
  // Collected once so that each descendant costs a lookup rather than a pass over all contracts.
  std::unordered_set<std::string> active;
  for (const auto& c : ledger.contracts)
    if (!c.contractEndedOn && c.tenantId && c.propertyId) active.insert(*c.propertyId);
  std::size_t k = 0;
  for (const auto& d : below)
    if (d.propertyId && active.count(*d.propertyId)) ++k;
  return k > 0 && k < below.size();
}

std::string occupancyStatus(const PropertyModel& node, const PropertyLedger& ledger, const std::vector<PropertyModel>& nodes) {
  if (!node.propertyId) return kVacant;
  const std::string& id = *node.propertyId;
  const Tenant* tenant = firstTenantOf(id, ledger.tenants);
  std::vector<const Contract*> active;
  for (const auto& c : ledger.contracts)
    if (isActiveContractOf(c, id)) active.push_back(&c);
  // A tenant on the node settles the status at once: rented if an active contract names that
  // tenant, otherwise pending, whatever the ancestors or descendants hold.
  if (tenant) {
    for (const auto* c : active)
      if (c->tenantId == tenant->tenantId) return kRentedSp;
    return kPending;
  }
  if (!active.empty()) return kRentedSp;
  std::unordered_set<std::string> walked{id};
  // An active contract on any ancestor makes everything below it rented. The contract test comes
  // before the parent lookup, so a parent id missing from `nodes` still counts.
  for (auto p = node.parentId; p && walked.insert(*p).second;) {
    if (anyActiveFor(*p, ledger)) return kRentedSp;
    const PropertyModel* parent = firstWithId(*p, nodes);
    if (!parent) break;
    p = parent->parentId;
  }
  // One descendant with a tenant or an active contract is enough, so a floor with a single let
  // room reads as rented; isPartiallyOccupied tells that case from a full one.
  for (const auto& d : descendantsOf(node, nodes)) {
    if (!d.propertyId) continue;
    if (firstTenantOf(*d.propertyId, ledger.tenants) || anyActiveFor(*d.propertyId, ledger)) return kRentedSp;
  }
  return kVacant;
}

// Looks at the node alone, without its relatives. An active contract suffices when no tenant is
// listed for the node; when one is, the contract must name that tenant.
bool hasOwnTenantContract(const PropertyModel& node, const PropertyLedger& ledger) {
  if (!node.propertyId) return false;
  std::vector<const Contract*> active;
  for (const auto& c : ledger.contracts)
    if (isActiveContractOf(c, *node.propertyId)) active.push_back(&c);
  if (active.empty()) return false;
  const Tenant* tenant = firstTenantOf(*node.propertyId, ledger.tenants);
  if (!tenant) return true;
  for (const auto* c : active)
    if (c->tenantId == tenant->tenantId) return true;
  return false;
}

namespace {

// Zero counts as not stated, just like a missing value, so such a node takes its total from below.
bool hasOwnCounts(const PropertyModel& n) { return n.bedroomCount.value_or(0) > 0 || n.bathroomCount.value_or(0) > 0; }

// `eachChild(id, visit)` calls visit on the children of id in list order.
template <class EachChild>
RoomCounts sumBelow(const std::string& id, const EachChild& eachChild, std::unordered_set<std::string>& walked) {
  RoomCounts sum;
  // The set is shared by the whole recursion, so an id reached twice, by a loop or a duplicate,
  // adds its children only once.
  if (!walked.insert(id).second) return sum;
  eachChild(id, [&](const PropertyModel& child) {
    // A child with its own counts stands for everything under it. A unit stating 2 bedrooms, with
    // two rooms of 1 each below, adds 2 and not 4.
    if (hasOwnCounts(child)) {
      sum.bathrooms += child.bathroomCount.value_or(0);
      sum.bedrooms += child.bedroomCount.value_or(0);
    } else if (child.propertyId) {
      const RoomCounts below = sumBelow(*child.propertyId, eachChild, walked);
      sum.bathrooms += below.bathrooms;
      sum.bedrooms += below.bedrooms;
    }
  });
  return sum;
}

template <class EachChild>
RoomCounts sumRoomCountsVia(const std::string& id, const EachChild& eachChild) {
  std::unordered_set<std::string> walked;
  return sumBelow(id, eachChild, walked);
}

// The node's own counts come first, even on a site. A site without them gets zero counts rather
// than a sum over all its buildings.
template <class Sum>
RoomCounts roomCountsVia(const PropertyModel& node, const Sum& sumOf) {
  if (hasOwnCounts(node)) return {node.bathroomCount.value_or(0), node.bedroomCount.value_or(0)};
  if (!node.propertyId || lowerText(node.propertyType.value_or("")) == "site") return {};
  return sumOf(*node.propertyId);
}

}  // namespace

// Scans the full list for every id it walks; the index overload sums the same way using ready
// child lists and suits repeated calls.
RoomCounts sumRoomCountsBelow(const std::string& id, const std::vector<PropertyModel>& nodes) {
  return sumRoomCountsVia(id, [&nodes](const std::string& parent, const auto& visit) {
    for (const auto& n : nodes)
      if (n.parentId == parent) visit(n);
  });
}

RoomCounts sumRoomCountsBelow(const std::string& id, const PropertyIndex& index) {
  return sumRoomCountsVia(id, [&index](const std::string& parent, const auto& visit) {
    for (const PropertyModel* n : index.childrenOf(parent)) visit(*n);
  });
}

RoomCounts roomCountsOf(const PropertyModel& node, const std::vector<PropertyModel>& nodes) {
  return roomCountsVia(node, [&nodes](const std::string& id) { return sumRoomCountsBelow(id, nodes); });
}

RoomCounts roomCountsOf(const PropertyModel& node, const PropertyIndex& index) {
  return roomCountsVia(node, [&index](const std::string& id) { return sumRoomCountsBelow(id, index); });
}

// Looks for an open contract on the node or below it whose tenant id is missing, empty or not in
// the ledger. isActiveContractOf can't serve here, because it rejects contracts without a tenant
// id.
bool hasOrphanLease(const PropertyModel& node, const PropertyLedger& ledger, const std::vector<PropertyModel>& nodes) {
  std::vector<std::string> ids;
  if (node.propertyId) ids.push_back(*node.propertyId);
  for (const auto& d : descendantsOf(node, nodes))
    if (d.propertyId) ids.push_back(*d.propertyId);
  std::unordered_set<std::string> tenantIds;
  for (const auto& t : ledger.tenants)
    if (t.tenantId) tenantIds.insert(*t.tenantId);
  for (const auto& id : ids)
    for (const auto& c : ledger.contracts) {
      if (c.contractEndedOn || c.propertyId != id) continue;
      if (!c.tenantId || c.tenantId->empty() || !tenantIds.count(*c.tenantId)) return true;
    }
  return false;
}

std::string numberText(const std::optional<double>& value) {
  if (!value) return {};
  char buf[64];
  // Plain digits between 1e-6 and 1e21, exponent form outside, as the other clients write numbers.
  const double a = std::abs(*value);
  // Fixed form is limited to this range, which also keeps it within the buffer: a value such as
  // 1e300 would need over 300 digits. NaN fails both tests and takes the other form.
  const bool plain = a == 0 || (a >= 1e-6 && a < 1e21);
  const auto r = plain ? std::to_chars(buf, buf + sizeof buf, *value, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, *value);
  std::string s(buf, r.ptr);
  // 120 becomes "120.0" and 2.5 stays "2.5", so a search for "12" finds 120 as well as 12.5.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";  // whole values, not inf/nan/exponents
  return s;
}

// Goes through QString so that letters outside ASCII are lowered too, which a byte-wise conversion
// of UTF-8 can't do.
std::string lowerText(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// Expects a query already in lower case. First and last name are joined, so a query may span both;
// tenants without an id are left out because contracts refer to them by id.
std::unordered_set<std::string> tenantIdsMatching(const std::string& query, const std::vector<Tenant>& tenants) {
  std::unordered_set<std::string> out;
  for (const auto& t : tenants) {
    if (!t.tenantId) continue;
    const std::string full = t.tenantFirstName + " " + t.tenantLastName.value_or("");
    if (contains(lowerText(full), query) || (t.businessName && contains(lowerText(*t.businessName), query)))
      out.insert(*t.tenantId);
  }
  return out;
}

// Works out the matching tenants on each call, and only for types that use them. When testing many
// nodes, compute the set once and call the other overload.
bool matchesSearch(const PropertyModel& node, const std::string& query, PropertySearchType type,
                   const std::vector<Tenant>& tenants, const std::vector<Contract>& contracts) {
  const bool needsTenants = type == PropertySearchType::tenantName || type == PropertySearchType::all;
  return matchesSearch(node, query, type, needsTenants ? tenantIdsMatching(query, tenants) : std::unordered_set<std::string>{},
                       contracts);
}

bool matchesSearch(const PropertyModel& node, const std::string& query, PropertySearchType type,
                   const std::unordered_set<std::string>& matchingTenants, const std::vector<Contract>& contracts) {
  const auto name = [&] { return contains(lowerText(node.propertyName), query); };
  const auto owner = [&] {
    if (!node.owners) return false;
    for (const auto& o : *node.owners)
      if (contains(lowerText(o.name), query)) return true;
    return false;
  };
  const auto tenant = [&] {
    // The id test is required: two absent optionals compare equal, so a node without an id would
    // otherwise match contracts without a property.
    if (!node.propertyId || matchingTenants.empty()) return false;
    for (const auto& c : contracts)
      if (!c.contractEndedOn && c.propertyId == node.propertyId && c.tenantId && matchingTenants.count(*c.tenantId)) return true;
    return false;
  };
  // A missing value becomes empty text, which only an empty query matches.
  const auto number = [&](const std::optional<double>& v) { return contains(numberText(v), query); };
  switch (type) {
    case PropertySearchType::propertyName: return name();
    case PropertySearchType::ownerName: return owner();
    case PropertySearchType::tenantName: return tenant();
    case PropertySearchType::propertyArea: return number(node.propertyArea);
    case PropertySearchType::bedroomCount: return number(node.bedroomCount);
    case PropertySearchType::bathroomCount: return number(node.bathroomCount);
    case PropertySearchType::all:
      // Evaluation stops at the first hit, and the tenant test stands last because it runs through
      // the contracts.
      return name() || owner() || number(node.propertyArea) || number(node.bedroomCount) || number(node.bathroomCount) ||
             tenant();
  }
  return false;
}

// Lets a node inherit a match from above: searching "block a" also finds room "101" inside Block
// A.
bool matchesSearchOrAncestor(const std::vector<PropertyModel>& nodes, const std::vector<Contract>& contracts,
                             const PropertyModel& node, const std::string& query, PropertySearchType type,
                             const std::vector<Tenant>& tenants) {
  const bool needsTenants = type == PropertySearchType::tenantName || type == PropertySearchType::all;
  // Resolved once for the whole climb instead of again for each ancestor.
  const auto matching = needsTenants ? tenantIdsMatching(query, tenants) : std::unordered_set<std::string>{};
  if (matchesSearch(node, query, type, matching, contracts)) return true;
  // Area and room counts describe a single node, so a search for one of them doesn't climb.
  if (type == PropertySearchType::propertyArea || type == PropertySearchType::bedroomCount ||
      type == PropertySearchType::bathroomCount)
    return false;
  std::unordered_set<std::string> walked;
  // Starting with the node's own id stops a loop that leads back to it. A parent missing from
  // `nodes` ends the climb without a match.
  if (node.propertyId) walked.insert(*node.propertyId);
  for (auto p = node.parentId; p && walked.insert(*p).second;) {
    const PropertyModel* parent = firstWithId(*p, nodes);
    if (!parent) return false;
    if (matchesSearch(*parent, query, type, matching, contracts)) return true;
    p = parent->parentId;
  }
  return false;
}

}  // namespace tenvora
