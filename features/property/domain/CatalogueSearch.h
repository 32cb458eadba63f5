#pragma once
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

// The catalogue's search over one node list: the text against each node and its ancestors (one lookup per
// node, whatever the depth), then the advanced filters when the ledger is loaded. Linear in the list.
std::vector<PropertyModel> runCatalogueSearch(const std::vector<PropertyModel>& nodes, const CatalogueSearchInput& in);
// The query the search uses: lower-cased, then trimmed.
std::string searchQueryOf(const std::string& text);

// Result groups: "root_General" for roots, else the parent's path ("A  >  B") + "_parent_" + parent id.
std::string resultGroupKey(const PropertyModel& node, const std::vector<PropertyModel>& nodes);
int resultGroupRank(const std::string& key, const std::vector<PropertyModel>& nodes);
// True when group a comes before group b.
bool compareResultGroups(const std::string& a, const std::string& b, const std::vector<PropertyModel>& nodes);

struct ResultGroup {
  std::string key;
  std::optional<std::string> parentId;   // none for the root group
  std::vector<PropertyModel> chain;      // the parent's ancestors and the parent, root first
  std::vector<PropertyModel> results;    // by sortUnits
};
std::vector<ResultGroup> groupSearchResults(const std::vector<PropertyModel>& results, const std::vector<PropertyModel>& nodes);

}  // namespace tenvora
