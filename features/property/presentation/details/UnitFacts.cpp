/*
 * Answers questions about one node from the loaded property list: its ancestors, the owners and
 * address that apply to it, its room counts and its breadcrumb trail. LoadedProperties keeps the
 * nodes together with an index over them, and the lookups go through that index. ancestorsOfNode
 * puts the node last in its chain; effectiveOwners and effectiveAddress depend on that order, with
 * the root in front.
 */
#include "features/property/presentation/details/UnitFacts.h"

#include <algorithm>

#include "features/property/presentation/catalogue/CatalogueTrail.h"

namespace tenvora {

// The index is built from the stored nodes_, since the parameter has already been moved from, so
// nodes_ must be declared before index_.
LoadedProperties::LoadedProperties(std::vector<PropertyModel> nodes) : nodes_(std::move(nodes)), index_(nodes_) {}

std::vector<PropertyModel> ancestorsOfNode(const std::optional<PropertyModel>& node, const LoadedProperties& loaded) {
  if (!node || loaded.empty()) return {};
  std::vector<PropertyModel> chain;
  if (node->parentId) chain = ancestorChain(node->parentId, loaded.index());
  // The node's own record may be newer than the list's (a save under way): it closes the chain as it is.
  if (node->propertyId) {
    chain.erase(std::remove_if(chain.begin(), chain.end(),
                               [&](const PropertyModel& p) { return p.propertyId == node->propertyId; }),
                chain.end());
  }
  chain.push_back(*node);
  return chain;
}

std::vector<PropertyModel> ancestorsOf(const std::string& id, const LoadedProperties& loaded) {
  return ancestorChain(id, loaded.index());
}

std::vector<PropertyOwner> effectiveOwners(const std::optional<PropertyModel>& node,
                                           const std::vector<PropertyModel>& chain) {
  if (!node) return {};
  if (node->owners && !node->owners->empty()) return *node->owners;
  // Starts at the nearest ancestor, as the last element is the node itself, and climbs to the
  // root: a chain of 3 is read at 1, then 0. The index is signed so that an empty chain starts at
  // -2 and skips the loop.
  for (int i = int(chain.size()) - 2; i >= 0; --i) {
    const auto& owners = chain[size_t(i)].owners;
    if (owners && !owners->empty()) return *owners;
  }
  return {};
}

QString effectiveAddress(const std::optional<PropertyModel>& node, const std::vector<PropertyModel>& chain,
                         bool listLoaded, const QString& addressText) {
  if (!node || !listLoaded || chain.empty()) return addressText;
  const auto& root = chain.front().propertyAddress;
  return root && !root->empty() ? QString::fromStdString(*root) : addressText;
}

namespace {
bool hasOwnCounts(const PropertyModel& n) { return n.bedroomCount.value_or(0) > 0 || n.bathroomCount.value_or(0) > 0; }

void sumBelow(const std::string& id, const PropertyIndex& index, UnitRoomCounts& sums, int depth) {
  if (depth > 64) return;  // parent links that loop end here
  for (const PropertyModel* child : index.childrenOf(id)) {
    // A child's own counts stand for its whole subtree, so nothing below it is added: a unit with
    // 2 bedrooms adds 2 even when its rooms carry counts too.
    if (hasOwnCounts(*child)) {
      sums.bedrooms += child->bedroomCount.value_or(0);
      sums.bathrooms += child->bathroomCount.value_or(0);
    } else if (child->propertyId) {
      sumBelow(*child->propertyId, index, sums, depth + 1);
    }
  }
}
}  // namespace

UnitRoomCounts roomCountsOf(const PropertyModel& node, const LoadedProperties& loaded) {
  if (hasOwnCounts(node)) return {node.bathroomCount.value_or(0), node.bedroomCount.value_or(0)};
  // A site without counts of its own reports zeros instead of the sum over everything beneath it.
  if (!node.propertyId || QString::fromStdString(node.propertyType.value_or("")).toLower() == "site") return {};
  UnitRoomCounts sums;
  sumBelow(*node.propertyId, loaded.index(), sums, 0);
  return sums;
}

std::vector<Breadcrumb> trailTo(const std::string& id, const LoadedProperties& loaded, const QString& homeLabel) {
  std::vector<Breadcrumb> trail{Breadcrumb{homeLabel, "/home", {}}};
  for (const PropertyModel& node : ancestorsOf(id, loaded)) {
    if (node.propertyType && QString::fromStdString(*node.propertyType).toLower() == "room") continue;
    trail.push_back(breadcrumbFor(node));
  }
  return trail;
}

}  // namespace tenvora
