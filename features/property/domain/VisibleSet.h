#pragma once
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// What an invited user may see of `nodes` with the granted ids: each granted node and its ancestors, nothing
// below it (nodes below a grant come with grants of their own). Only a granted id that names no node opens the
// nodes below it. No grants: nothing.
std::unordered_set<std::string> visiblePropertyIds(const std::vector<PropertyModel>& nodes,
                                                   const std::set<std::string>& granted);

}  // namespace tenvora
