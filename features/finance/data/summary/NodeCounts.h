#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "features/finance/domain/summary/SummaryCountModel.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// The counts of every visible node, each computed once. A node whose type names no node type is left out
// (logged); a parent link that loops back onto the current path is not followed again (logged).
std::vector<SummaryCountModel> computeNodeCounts(const std::vector<PropertyModel>& visible,
                                                 const std::unordered_map<std::string, int>& tenantsByProperty);

}  // namespace tenvora
