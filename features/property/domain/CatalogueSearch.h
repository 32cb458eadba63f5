#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "features/property/domain/AdvancedPropertyFilters.h"

namespace tenvora {

struct CatalogueSearchInput {
  std::string text;  // as typed
  PropertySearchType type = PropertySearchType::all;
  const AdvancedPropertyFilters* filters = nullptr;
  const std::unordered_set<std::string>* unresolvedIds = nullptr;
  const PropertyLedger* ledger = nullptr;  // none while the ledger is not loaded
};

// The catalogue's search over one node list, through a one-off CatalogueIndex: the text against each node and
// its ancestors, then the advanced filters when the ledger is loaded. A page keeps its index instead.
std::vector<PropertyModel> runCatalogueSearch(const std::vector<PropertyModel>& nodes, const CatalogueSearchInput& in);
// The query the search uses: lower-cased, then trimmed.
std::string searchQueryOf(const std::string& text);

// Result groups: "root_General" for roots, else the parent's path ("A  >  B") + "_parent_" + parent id.
std::string resultGroupKey(const PropertyModel& node, const std::vector<PropertyModel>& nodes);
int resultGroupRank(const std::string& key, const std::vector<PropertyModel>& nodes);
// True when group a comes before group b.
bool compareResultGroups(const std::string& a, const std::string& b, const std::vector<PropertyModel>& nodes);
// A group key's path split at " > " and trimmed, with each part's floor order; equal ranks compare by it.
struct ResultGroupPath {
  std::vector<std::string> parts;
  std::vector<std::int64_t> floorOrders;
};
ResultGroupPath resultGroupPath(const std::string& key);
bool resultPathBefore(const ResultGroupPath& a, const ResultGroupPath& b);
// The rank of a group whose parent has this type (the parent found).
int resultGroupRankOfType(const std::optional<std::string>& parentType);
// The key of a group from its parent's chain (root first) and the parent id.
std::string resultGroupKeyOf(const std::vector<PropertyModel>& chain, const std::string& parentId);

struct ResultGroup {
  std::string key;
  std::optional<std::string> parentId;   // none for the root group
  std::vector<PropertyModel> chain;      // the parent's ancestors and the parent, root first
  std::vector<PropertyModel> results;    // by sortUnits
};
std::vector<ResultGroup> groupSearchResults(const std::vector<PropertyModel>& results, const std::vector<PropertyModel>& nodes);

}  // namespace tenvora
