#include "features/finance/data/summary/NodeCounts.h"

#include <QString>

#include <map>
#include <optional>
#include <unordered_set>

#include "core/foundation/AppLog.h"
#include "core/foundation/EnumNames.h"

namespace tenvora {
namespace {

const std::vector<std::string> kCountKeys = {"sites", "buildings", "floors", "rooms", "tenants"};

class NodeCounter {
 public:
  NodeCounter(const std::vector<PropertyModel>& visible, const std::unordered_map<std::string, int>& tenants)
      : tenants_(tenants) {
    for (const auto& p : visible) children_[p.parentId].push_back(&p);
  }

  // Null for a node left out (no id, or no type).
  const SummaryCountModel* count(const PropertyModel& node) {
    if (!node.propertyId) return nullptr;
    const std::string& id = *node.propertyId;
    if (auto it = memo_.find(id); it != memo_.end()) return &it->second;
    const auto type = node.propertyType ? enumByNameIgnoreCase<PropertyType>(*node.propertyType) : std::nullopt;
    if (!type) {
      appLog("SummaryCountRepository: node " + id + " has no known type (" + node.propertyType.value_or("none") +
                 "); left out of the counts",
             LogLevel::warning);
      return nullptr;
    }
    SummaryCountModel model{id, node.parentId, *type, {}};
    for (const auto& key : kCountKeys) model.propertyCounts[key] = 0;
    if (auto t = tenants_.find(id); t != tenants_.end()) model.propertyCounts["tenants"] = t->second;

    onPath_.insert(id);
    if (auto kids = children_.find(std::optional<std::string>(id)); kids != children_.end()) {
      for (const PropertyModel* child : kids->second) {
        if (!child->propertyType || !child->propertyId) continue;
        if (onPath_.count(*child->propertyId)) {
          appLog("SummaryCountRepository: parent links loop at " + *child->propertyId + "; not followed again",
                 LogLevel::warning);
          continue;
        }
        const auto* counted = count(*child);
        if (!counted) continue;
        const std::string key = QString::fromStdString(*child->propertyType).toLower().toStdString() + "s";
        model.propertyCounts[key] += 1;
        for (const auto& [k, v] : counted->propertyCounts) model.propertyCounts[k] += v;
      }
    }
    onPath_.erase(id);
    order_.push_back(id);
    return &memo_.emplace(id, std::move(model)).first->second;
  }

  std::vector<SummaryCountModel> finished() const {
    std::vector<SummaryCountModel> out;
    out.reserve(order_.size());
    for (const auto& id : order_) out.push_back(memo_.at(id));
    return out;
  }

 private:
  const std::unordered_map<std::string, int>& tenants_;
  std::map<std::optional<std::string>, std::vector<const PropertyModel*>> children_;
  std::unordered_map<std::string, SummaryCountModel> memo_;
  std::vector<std::string> order_;
  std::unordered_set<std::string> onPath_;
};

}  // namespace

std::vector<SummaryCountModel> computeNodeCounts(const std::vector<PropertyModel>& visible,
                                                 const std::unordered_map<std::string, int>& tenantsByProperty) {
  NodeCounter counter(visible, tenantsByProperty);
  for (const auto& p : visible) counter.count(p);
  return counter.finished();
}

}  // namespace tenvora
