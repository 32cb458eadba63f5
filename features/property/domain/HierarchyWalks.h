#pragma once
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// One pass over a node list: id -> node (a later duplicate wins) and parent id -> children in list order.
// Holds pointers into the list, which must outlive the index.
class PropertyIndex {
 public:
  explicit PropertyIndex(const std::vector<PropertyModel>& nodes);
  const PropertyModel* find(const std::string& id) const;
  const std::vector<const PropertyModel*>& childrenOf(const std::string& id) const;
  const std::unordered_map<std::string, const PropertyModel*>& byId() const { return byId_; }

 private:
  std::unordered_map<std::string, const PropertyModel*> byId_;
  std::unordered_map<std::string, std::vector<const PropertyModel*>> children_;
};

// The path from the root down to the node `id` (the node last); empty when id is absent or unknown. A parent
// link back into the chain ends the walk there (logged once).
std::vector<PropertyModel> ancestorChain(const std::optional<std::string>& id,
                                         const std::unordered_map<std::string, PropertyModel>& byId);
std::vector<PropertyModel> ancestorChain(const std::optional<std::string>& id, const PropertyIndex& index);

// The ids of every node below `parentId`, never parentId itself; nodes without an id are neither listed nor
// walked into, and no id is entered twice.
std::unordered_set<std::string> descendantIdSet(const std::string& parentId, const std::vector<PropertyModel>& nodes);
std::unordered_set<std::string> descendantIdSet(const std::string& parentId, const PropertyIndex& index);

}  // namespace tenvora
