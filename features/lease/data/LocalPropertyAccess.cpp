#include "features/lease/data/LocalPropertyAccess.h"

#include <unordered_map>

#include "features/property/domain/PropertyRepository.h"

namespace tenvora {

Result<std::set<std::string>> LocalPropertyAccess::grantedPropertyIds(const std::string& userId) {
  auto grants = data_->get<UserPropertyAccess>({Condition::eq("userId", userId)});
  if (!grants) return grants.failure();
  std::set<std::string> ids;
  for (const auto& g : grants.value())
    if (!g.propertyId.empty()) ids.insert(g.propertyId);
  return ids;
}

QCoro::Task<Result<std::set<std::string>>> LocalPropertyAccess::localAccessiblePropertyIds(std::string userId) {
  co_return accessibleIds(userId);
}

QCoro::Task<Result<std::set<std::string>>> PropertyRepositoryAccess::localAccessiblePropertyIds(std::string userId) {
  auto ids = co_await properties_->localAccessiblePropertyIds(std::move(userId));
  co_return ids;
}

Result<std::set<std::string>> LocalPropertyAccess::accessibleIds(const std::string& userId) {
  auto granted = grantedPropertyIds(userId);
  if (!granted) return granted.failure();
  if (granted.value().empty()) return granted;
  auto all = data_->get<Property>();
  if (!all) return all.failure();
  std::unordered_map<std::string, std::optional<std::string>> parentOf;
  for (const auto& p : all.value())
    if (p.propertyId) parentOf[*p.propertyId] = p.parentId;
  std::set<std::string> visible;
  for (const auto& id : granted.value()) {
    std::optional<std::string> current = id;
    // Stops at an id already seen, so a parent cycle ends the walk.
    while (current && !current->empty() && visible.insert(*current).second) {
      auto it = parentOf.find(*current);
      current = it == parentOf.end() ? std::nullopt : it->second;
    }
  }
  return visible;
}

Result<std::optional<Property>> LocalPropertyAccess::propertyById(const std::string& propertyId) {
  auto rows = data_->get<Property>({Condition::eq("propertyId", propertyId)});
  if (!rows) return rows.failure();
  if (rows.value().empty()) return std::optional<Property>{};
  return std::optional<Property>(rows.value().front());
}

Result<std::vector<Property>> LocalPropertyAccess::childrenOf(const std::string& parentId) {
  return data_->get<Property>({Condition::eq("parentId", parentId)});
}

}  // namespace tenvora
