#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace tenvora {

// Property id -> its parent id, as the backend holds it; ids the backend does not hold have no entry.
using ParentMap = std::unordered_map<std::string, std::string>;

// The same ids (duplicates once), each child before its parent. Roots are visited in list order and children
// in list order, so siblings keep the order of their jobs; members of a cycle that no root reaches follow at
// the end in list order. Linear in the number of ids: children are found through one index.
std::vector<std::string> orderChildrenFirst(const std::vector<std::string>& ids, const ParentMap& parentOf);

}  // namespace tenvora
