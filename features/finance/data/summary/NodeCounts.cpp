/*
 * Rolls property and tenant counts up the parent links with a depth-first walk. The counter first
 * indexes children by parent id, then each node adds its children's finished counts to its own.
 * Results are kept by id, so a node reached both from the list and from its parent is computed
 * once. The finished models are read out after every visible node has been tried.
 */
#include "features/finance/data/summary/NodeCounts.h"

#include <array>
#include <optional>
#include <unordered_set>

#include "core/foundation/AppLog.h"
#include "core/foundation/EnumNames.h"

namespace tenvora {
namespace {

// The keys of a node's counts: the node types' plural names in type order, then the tenants.
const std::vector<std::string> kCountKeys = {"sites", "buildings", "floors", "rooms", "tenants"};
constexpr std::size_t kTenants = 4;
static_assert(std::size_t(PropertyType::room) == 3, "the node types index the first four keys");
using Counts = std::array<int, 5>;

// Keeps pointers into the visible list and a reference to the tenant map, so both must outlive the
// counter and the list must not be resized meanwhile.
class NodeCounter {
 public:
  NodeCounter(const std::vector<PropertyModel>& visible, const std::unordered_map<std::string, int>& tenants)
      : tenants_(tenants) {
    for (const auto& p : visible)
      if (p.parentId) children_[*p.parentId].push_back(&p);
  }

  // Null for a node left out (no id, or no type).
  const Counts* count(const PropertyModel& node) {
    if (!node.propertyId) return nullptr;
    const std::string& id = *node.propertyId;
    if (auto it = memo_.find(id); it != memo_.end()) return &it->second.counts;
    const auto type = node.propertyType ? enumByNameIgnoreCase<PropertyType>(*node.propertyType) : std::nullopt;
    if (!type) {
      appLog("SummaryCountRepository: node " + id + " has no known type (" + node.propertyType.value_or("none") +
                 "); left out of the counts",
             LogLevel::warning);
      return nullptr;
    }
    Counted counted{&node, *type, {}};
    if (auto t = tenants_.find(id); t != tenants_.end()) counted.counts[kTenants] = t->second;

    // The node is on the path until its children are done. Its result is stored only afterwards,
    // so the memo alone could not stop a looping parent link from recursing without end.
    onPath_.insert(id);
    if (auto kids = children_.find(id); kids != children_.end()) {
      for (const PropertyModel* child : kids->second) {
        if (!child->propertyType || !child->propertyId) continue;
        if (onPath_.count(*child->propertyId)) {
          appLog("SummaryCountRepository: parent links loop at " + *child->propertyId + "; not followed again",
                 LogLevel::warning);
          continue;
        }
        const Counts* below = count(*child);
        // A child without a known type adds nothing here, and neither does its subtree; its
        // descendants still get entries of their own from the outer loop.
        if (!below) continue;
        const auto childType = enumByNameIgnoreCase<PropertyType>(*child->propertyType);
        if (childType) counted.counts[std::size_t(*childType)] += 1;
        // The child itself was added above, this adds what lies below it. Two floors with 3 rooms
        // and 2 tenants each give their building 2 floors, 6 rooms and 4 tenants.
        for (std::size_t k = 0; k < counted.counts.size(); ++k) counted.counts[k] += (*below)[k];
      }
    }
    onPath_.erase(id);
    order_.push_back(id);
    // The pointer stays valid while later nodes are inserted, since an unordered_map does not move
    // its elements when it rehashes.
    return &memo_.emplace(id, counted).first->second.counts;
  }

  std::vector<SummaryCountModel> finished() const {
    std::vector<SummaryCountModel> out;
    out.reserve(order_.size());
    // Follows the order of completion, children before parents, rather than the hash order of the
    // memo.
    for (const auto& id : order_) {
      const Counted& c = memo_.at(id);
      SummaryCountModel model{id, c.node->parentId, c.type, {}};
      for (std::size_t k = 0; k < kCountKeys.size(); ++k) model.propertyCounts.emplace(kCountKeys[k], c.counts[k]);
      out.push_back(std::move(model));
    }
    return out;
  }

 private:
  struct Counted {
    const PropertyModel* node;
    PropertyType type;
    Counts counts;
  };
  const std::unordered_map<std::string, int>& tenants_;
  std::unordered_map<std::string, std::vector<const PropertyModel*>> children_;
  std::unordered_map<std::string, Counted> memo_;
  std::vector<std::string> order_;
  std::unordered_set<std::string> onPath_;
};

}  // namespace

std::vector<SummaryCountModel> computeNodeCounts(const std::vector<PropertyModel>& visible,
                                                 const std::unordered_map<std::string, int>& tenantsByProperty) {
  NodeCounter counter(visible, tenantsByProperty);
  // Each node is a starting point, because one whose parent is not in the list would not be
  // reached from above.
  for (const auto& p : visible) counter.count(p);
  return counter.finished();
}

}  // namespace tenvora
