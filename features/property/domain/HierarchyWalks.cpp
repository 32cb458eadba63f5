/*
 * Walks the parent links of a node list upwards to an ancestor path and downwards to a set of
 * descendant ids. PropertyIndex makes both cheap by looking up nodes and children by id instead of
 * scanning the list. Both walks remember the ids they have met, so looping links end with a
 * warning rather than endless work.
 */
#include "features/property/domain/HierarchyWalks.h"

#include <algorithm>

#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {
// Lets childrenOf return a reference even for an id without children.
const std::vector<const PropertyModel*> kNoChildren;

// Shared by both ancestorChain overloads; `lookup` returns null for an unknown id, which ends the
// walk without a warning.
template <class Lookup>
std::vector<PropertyModel> walkUp(const std::optional<std::string>& id, Lookup lookup) {
  std::vector<PropertyModel> chain;
  if (!id) return chain;
  std::unordered_set<std::string> seen;
  const PropertyModel* node = lookup(*id);
  std::optional<std::string> key = id;
  while (node) {
    // Tested before the node is added: if A and B are each other's parent, a walk from A yields B,
    // A and stops on meeting A again.
    if (!seen.insert(*key).second) {
      appLog("ancestorChain: the parent links of " + *id + " loop back to " + *key + "; the walk stops there",
             LogLevel::warning);
      break;
    }
    chain.push_back(*node);
    key = node->parentId;
    node = key ? lookup(*key) : nullptr;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}
}  // namespace

PropertyIndex::PropertyIndex(const std::vector<PropertyModel>& nodes) {
  byId_.reserve(nodes.size());
  for (const auto& n : nodes) {
    // Assignment lets a later duplicate replace the earlier one here, while the child lists below
    // keep both nodes. Children are also listed under a parent id that no node has.
    if (n.propertyId) byId_[*n.propertyId] = &n;
    if (n.parentId) children_[*n.parentId].push_back(&n);
  }
}

const PropertyModel* PropertyIndex::find(const std::string& id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

const std::vector<const PropertyModel*>& PropertyIndex::childrenOf(const std::string& id) const {
  auto it = children_.find(id);
  return it == children_.end() ? kNoChildren : it->second;
}

std::vector<PropertyModel> ancestorChain(const std::optional<std::string>& id,
                                         const std::unordered_map<std::string, PropertyModel>& byId) {
  return walkUp(id, [&byId](const std::string& key) -> const PropertyModel* {
    auto it = byId.find(key);
    return it == byId.end() ? nullptr : &it->second;
  });
}

std::vector<PropertyModel> ancestorChain(const std::optional<std::string>& id, const PropertyIndex& index) {
  return walkUp(id, [&index](const std::string& key) { return index.find(key); });
}

std::unordered_set<std::string> descendantIdSet(const std::string& parentId, const PropertyIndex& index) {
  std::unordered_set<std::string> out;
  // Holds pointers to id strings inside the nodes, so nothing is copied, but the indexed list must
  // stay alive during the walk.
  std::vector<const std::string*> pending{&parentId};
  bool looped = false;
  while (!pending.empty()) {
    const std::string* current = pending.back();
    pending.pop_back();
    for (const PropertyModel* child : index.childrenOf(*current)) {
      if (!child->propertyId) continue;
      // parentId is never put into `out`, so a link back to it needs its own test. The flag delays
      // the warning, giving one message per call however many repeats there are.
      if (*child->propertyId == parentId || !out.insert(*child->propertyId).second) {
        looped = true;
        continue;
      }
      pending.push_back(&*child->propertyId);
    }
  }
  if (looped)
    appLog("descendantIdSet: the parent links below " + parentId + " loop or repeat an id; each id is walked once",
           LogLevel::warning);
  return out;
}

std::unordered_set<std::string> descendantIdSet(const std::string& parentId, const std::vector<PropertyModel>& nodes) {
  // The temporary index lasts until the call returns, and the result owns its strings. For
  // repeated queries on one list, build an index once and use the other overload.
  return descendantIdSet(parentId, PropertyIndex(nodes));
}

}  // namespace tenvora
