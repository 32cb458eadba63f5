#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "features/property/domain/AdvancedPropertyFilters.h"
#include "features/property/domain/CatalogueSearch.h"

namespace tenvora {

// What one query asks of the catalogue: the text as typed, the field, the filters and the unresolved ids.
struct CatalogueQuery {
  std::string text;
  PropertySearchType type = PropertySearchType::all;
  const AdvancedPropertyFilters* filters = nullptr;
  const std::unordered_set<std::string>* unresolvedIds = nullptr;
};

// One result group: the group's number in the index and its results (positions in the list) by sortUnits.
struct HitGroup {
  std::uint32_t group = 0;
  std::vector<std::uint32_t> nodes;
};

// The catalogue's search and filter facts of one node list, worked out once per list (and once per ledger)
// so that a keystroke costs one pass over the list. Answers are those of the plain functions of
// PropertyFilter.h, AdvancedPropertyFilters.h and CatalogueSearch.h, malformed parent links included.
// Holds a pointer to the list, which must outlive the index and not change under it. For one thread: its
// const queries fill memos.
class CatalogueIndex {
 public:
  explicit CatalogueIndex(const std::vector<PropertyModel>& nodes);
  ~CatalogueIndex();
  CatalogueIndex(const CatalogueIndex&) = delete;
  CatalogueIndex& operator=(const CatalogueIndex&) = delete;

  // The ledger's contracts and tenants; none while it is not loaded (no tenant matches, no filters).
  void setLedger(std::shared_ptr<const PropertyLedger> ledger);
  const PropertyLedger* ledger() const { return ledger_.get(); }

  const std::vector<PropertyModel>& nodes() const { return *nodes_; }
  std::size_t size() const { return nodes_->size(); }
  // The first node with the id, or none.
  std::optional<std::uint32_t> find(const std::string& id) const;

  // The node's facts, as descendantsOf, roomCountsOf, occupancyStatus, isPartiallyOccupied, hasOrphanLease.
  const std::vector<std::uint32_t>& descendants(std::uint32_t node) const;
  RoomCounts roomCounts(std::uint32_t node) const;
  std::string occupancy(std::uint32_t node) const;
  bool partiallyOccupied(std::uint32_t node) const;
  bool orphanLease(std::uint32_t node) const;

  // The search run: the text against each node and its ancestors, then the advanced filters when the
  // ledger is set. Positions in list order.
  std::vector<std::uint32_t> search(const CatalogueQuery& query) const;
  // The two filter passes over candidates (positions in list order).
  std::vector<std::uint32_t> filterPass(const std::vector<std::uint32_t>& candidates, const AdvancedPropertyFilters& f,
                                        const std::unordered_set<std::string>& unresolvedIds) const;
  // The same over copies of nodes of the list; none when a candidate's id is not in the list.
  std::optional<std::vector<PropertyModel>> filterPass(const std::vector<PropertyModel>& candidates,
                                                       const AdvancedPropertyFilters& f,
                                                       const std::unordered_set<std::string>& unresolvedIds) const;
  // Results grouped under their parents' paths, groups in their order, each group by sortUnits.
  std::vector<HitGroup> group(const std::vector<std::uint32_t>& hits) const;
  // Copies for the view.
  std::vector<ResultGroup> resultGroups(const std::vector<HitGroup>& groups) const;
  std::vector<PropertyModel> copies(const std::vector<std::uint32_t>& hits) const;

 private:
  struct Ledger;
  struct Marks;
  // A node of the list (pos set) or a copy of one (pos -1), with its id's key.
  struct NodeRef {
    const PropertyModel* node;
    int key;
    int pos;
  };
  NodeRef ref(std::uint32_t node) const;
  int keyOf(const std::optional<std::string>& id) const;
  bool ownMatch(std::uint32_t node, const std::string& query, PropertySearchType type,
                const std::vector<char>& tenantHits) const;
  RoomCounts roomCountsOfRef(const NodeRef& r) const;
  const std::vector<std::uint32_t>& descendantsOfKey(int key) const;
  template <class Visit>
  void walkUp(const NodeRef& r, Visit visit) const;
  bool ancestorActive(const NodeRef& r) const;
  std::string occupancyOf(const NodeRef& r) const;
  bool partialOfKey(int key) const;
  bool orphanOfKey(int key) const;
  bool hasOwnTenantContract(int key) const;
  bool anyBelow(int key, const std::vector<char>& marked) const;
  bool passesFirst(const NodeRef& r, const AdvancedPropertyFilters& f, const std::vector<char>& unresolved) const;
  std::vector<std::size_t> filterRefs(const std::vector<NodeRef>& candidates, const AdvancedPropertyFilters& f,
                                      const std::unordered_set<std::string>& unresolvedIds) const;

  const std::vector<PropertyModel>* nodes_;
  PropertyIndex tree_;
  std::shared_ptr<const PropertyLedger> ledger_;
  // Every id and parent id gets a small key.
  std::unordered_map<std::string, int> keys_;
  std::vector<int> nodeKey_, parentKey_;  // per node, -1 for none
  std::vector<int> firstNode_;            // per key, -1 when no node has it
  std::vector<std::vector<std::uint32_t>> children_;  // per key, list order
  // Per node, the parent keys its upward walk visits (the last one may name no node): upKeys_[upStart_[i]..].
  std::vector<std::uint32_t> upStart_;
  std::vector<int> upKeys_;
  // Search texts.
  std::vector<std::string> lowerName_;
  std::vector<std::vector<std::string>> lowerOwners_;
  std::vector<std::string> areaText_, bedText_, bathText_;
  // Groups: per node its group, per group (in key order) its key, parent, chain, rank and path.
  std::vector<std::uint32_t> groupOf_, unitRank_;
  std::vector<std::string> groupKey_;
  std::vector<std::optional<std::string>> groupParent_;
  std::vector<std::vector<std::uint32_t>> groupChain_;
  std::vector<int> groupRank_;
  std::vector<ResultGroupPath> groupPath_;
  std::vector<RoomCounts> roomCounts_;
  mutable std::vector<std::optional<std::vector<std::uint32_t>>> descendants_;  // per key, on first use
  std::unique_ptr<Ledger> l_;
  std::unique_ptr<Marks> marks_;
};

// One index per list version, its ledger part once per ledger snapshot.
class CatalogueIndexCache {
 public:
  const CatalogueIndex& get(const std::vector<PropertyModel>& nodes, std::uint64_t listVersion,
                            std::shared_ptr<const PropertyLedger> ledger);
  int listBuilds() const { return listBuilds_; }
  int ledgerBuilds() const { return ledgerBuilds_; }

 private:
  std::unique_ptr<CatalogueIndex> index_;
  std::uint64_t listVersion_ = 0;
  int listBuilds_ = 0;
  int ledgerBuilds_ = 0;
};

}  // namespace tenvora
