/*
 * Answers questions about one unit from the loaded list: its ancestors, whose owners and which
 * address apply to it, and its breadcrumb trail. ancestorsOfNode puts the root first and the node
 * last, and effectiveOwners and effectiveAddress rely on that order. trailTo starts from an id
 * instead, so it shows the records as the list holds them.
 */
#include "features/details/presentation/details/UnitFacts.h"

#include <algorithm>

#include "features/property/presentation/catalogue/CatalogueTrail.h"

namespace tenvora {

// index_ is declared after nodes_, so it is built from the filled member, not from the moved-from
// parameter.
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
  // The last entry is the node itself, so a chain of three is tried at 1, then 0. The signed index
  // lets an empty chain start at -2 and skip the loop.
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

std::vector<Breadcrumb> trailTo(const std::string& id, const LoadedProperties& loaded, const QString& homeLabel) {
  std::vector<Breadcrumb> trail{Breadcrumb{homeLabel, "/home", {}}};
  for (const PropertyModel& node : ancestorsOf(id, loaded)) {
    // Lower-cased first, so "Room" is left out as well.
    if (node.propertyType && QString::fromStdString(*node.propertyType).toLower() == "room") continue;
    trail.push_back(breadcrumbFor(node));
  }
  return trail;
}

}  // namespace tenvora
