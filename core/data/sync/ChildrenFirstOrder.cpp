/*
 * Turns a flat list of ids into an order in which a child precedes its parent, using an index and
 * a depth-first walk. The ids are first reduced to unique positions, then linked into child lists,
 * then walked from each root with an explicit stack, so deep trees cannot exhaust the call stack.
 */
#include "core/data/sync/ChildrenFirstOrder.h"

#include <cstddef>
#include <utility>

namespace tenvora {

std::vector<std::string> orderChildrenFirst(const std::vector<std::string>& ids, const ParentMap& parentOf) {
  std::unordered_map<std::string, std::size_t> position;
  std::vector<const std::string*> unique;
  for (const auto& id : ids)
    if (position.emplace(id, unique.size()).second) unique.push_back(&id);

  const std::size_t n = unique.size();
  std::vector<std::vector<std::size_t>> children(n);
  std::vector<bool> isRoot(n, true);
  for (std::size_t i = 0; i < n; ++i) {
    const auto parent = parentOf.find(*unique[i]);
    if (parent == parentOf.end()) continue;
    const auto p = position.find(parent->second);
    // A parent that is not in the list puts no constraint on the order, so the id stays a root.
    if (p == position.end()) continue;
    isRoot[i] = false;
    if (p->second != i) children[p->second].push_back(i);
  }

  enum : char { unvisited, inProgress, done };
  std::vector<char> state(n, unvisited);
  std::vector<std::string> result;
  result.reserve(n);
  std::vector<std::pair<std::size_t, std::size_t>> stack;  // node, next child to look at
  for (std::size_t root = 0; root < n; ++root) {
    if (!isRoot[root] || state[root] != unvisited) continue;
    state[root] = inProgress;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
      // These are references into the stack, so `next` is advanced before emplace_back, which may
      // move the elements, and neither is read afterwards. With B and C both under A, the walk
      // emits B, C, A.
      auto& [node, next] = stack.back();
      if (next < children[node].size()) {
        const std::size_t child = children[node][next++];
        if (state[child] == unvisited) {
          state[child] = inProgress;
          stack.emplace_back(child, 0);
        }
        continue;
      }
      state[node] = done;
      result.push_back(*unique[node]);
      stack.pop_back();
    }
  }
  // An id that is its own parent ends up here too, as do ids hanging below a cycle.
  for (std::size_t i = 0; i < n; ++i)
    if (state[i] != done) result.push_back(*unique[i]);
  return result;
}

}  // namespace tenvora
