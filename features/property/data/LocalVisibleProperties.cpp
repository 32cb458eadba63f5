#include "features/property/data/LocalVisibleProperties.h"

#include "features/property/domain/PropertyModel.h"
#include "features/property/domain/VisibleSet.h"

namespace tenvora {

Result<std::set<std::string>> localGrantedVisible(DataRepository& data, const std::string& userId) {
  auto grants = data.get<UserPropertyAccess>({Condition::eq("userId", userId)});
  if (!grants) return grants.failure();
  std::set<std::string> granted;
  for (const auto& g : grants.value())
    if (!g.propertyId.empty()) granted.insert(g.propertyId);
  if (granted.empty()) return std::set<std::string>{};
  RecordQuery all;
  all.fields = {"propertyId", "parentId", "propertyName"};
  auto rows = data.get<Property>(all);
  if (!rows) return rows.failure();
  std::vector<PropertyModel> nodes;
  nodes.reserve(rows.value().size());
  for (const auto& r : rows.value()) nodes.push_back(PropertyModel::fromStoredRecord(r));
  const auto visible = visiblePropertyIds(nodes, granted);
  return std::set<std::string>(visible.begin(), visible.end());
}

Result<std::vector<Property>> localVisibleRows(DataRepository& data, const UserEntity& user, const std::string& ownerId,
                                               std::vector<std::string> fields) {
  RecordQuery query;
  query.where.push_back(Condition::eq("userId", ownerId));
  query.fields = std::move(fields);
  if (!user.isLandlord()) {
    auto visible = localGrantedVisible(data, user.userId);
    if (!visible) return visible.failure();
    if (visible.value().empty()) return std::vector<Property>{};
    query.where.push_back(Condition::in("propertyId", {visible.value().begin(), visible.value().end()}));
  }
  return data.get<Property>(query);
}

Result<std::unordered_set<std::string>> LocalVisibleProperties::ids() const {
  std::unordered_set<std::string> out;
  const auto& user = session_ ? session_->user() : std::nullopt;
  if (!user || !data_) return out;
  const auto owner = user->ownerId();
  if (!owner || owner->empty()) return out;
  auto rows = localVisibleRows(*data_, *user, *owner, {"propertyId", "propertyName"});  // the name is required
  if (!rows) return rows.failure();
  for (const auto& r : rows.value())
    if (r.propertyId) out.insert(*r.propertyId);
  return out;
}

}  // namespace tenvora
