/*
 * Answers which properties a user may see and how they are linked as parent and child, using rows
 * of the local data repository. One class reads those rows itself, the other awaits the property
 * repository for the visible ids. Read failures come back as Result values and are not raised
 * here.
 */
#include "features/lease/data/LocalPropertyAccess.h"

#include "core/data/access/WhoseRows.h"
#include "features/property/domain/PropertyRepository.h"

namespace tenvora {

QCoro::Task<Result<std::set<std::string>>> LocalPropertyAccess::localAccessiblePropertyIds(std::string userId) {
  co_return accessibleIds(userId);
}

QCoro::Task<Result<std::set<std::string>>> PropertyRepositoryAccess::localAccessiblePropertyIds(std::string userId) {
  auto ids = co_await properties_->localAccessiblePropertyIds(std::move(userId));
  co_return ids;
}

Result<std::set<std::string>> LocalPropertyAccess::accessibleIds(const std::string& userId) {
  auto visible = WhoseRows::visibleNodesOf(*data_, userId);
  if (!visible) return visible.failure();
  return std::set<std::string>(visible.value().begin(), visible.value().end());
}

// An id with no row is a success holding an empty optional, which keeps a missing property apart
// from a failed read.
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
