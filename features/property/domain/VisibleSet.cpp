#include "features/property/domain/VisibleSet.h"

#include "features/property/domain/HierarchyWalks.h"

namespace tenvora {

std::unordered_set<std::string> visiblePropertyIds(const std::vector<PropertyModel>& nodes,
                                                   const std::set<std::string>& granted) {
  std::unordered_set<std::string> visible;
  if (granted.empty()) return visible;
  const PropertyIndex index(nodes);
  for (const auto& g : granted) {
    // Up: the node and every ancestor; a link back into the walk ends it.
    std::unordered_set<std::string> walked;
    for (const PropertyModel* n = index.find(g); n && n->propertyId && walked.insert(*n->propertyId).second;
         n = n->parentId ? index.find(*n->parentId) : nullptr)
      visible.insert(*n->propertyId);
    // Down, only from an id that is not yet visible (in practice: a grant naming no node).
    std::vector<std::string> pending{g};
    while (!pending.empty()) {
      std::string id = std::move(pending.back());
      pending.pop_back();
      if (!visible.insert(id).second) continue;
      for (const PropertyModel* child : index.childrenOf(id))
        if (child->propertyId) pending.push_back(*child->propertyId);
    }
  }
  return visible;
}

}  // namespace tenvora
