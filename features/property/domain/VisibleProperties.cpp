/*
 * Turns the signed-in user into the reader whose rows may be read, and collects the property ids
 * that reader can see.
 */
#include "features/property/domain/VisibleProperties.h"

#include <utility>

namespace tenvora {

std::optional<RowReader> rowReaderOf(const std::optional<UserEntity>& user) {
  if (!user) return std::nullopt;
  const auto owner = user->ownerId();
  if (!owner || owner->empty()) return std::nullopt;
  return rowReaderOf(*user, *owner);
}

RowReader rowReaderOf(const UserEntity& user, std::string ownerId) {
  return RowReader{user.userId, std::move(ownerId), !user.isLandlord()};
}

Result<std::unordered_set<std::string>> VisibleProperties::ids() const {
  RecordQuery query;
  query.fields = {"propertyId", "propertyName"};  // the name is required
  // The read goes through rule(), so a failure there is returned as a failure, not as an empty
  // set.
  auto nodes = rows<Property>(std::move(query));
  if (!nodes) return nodes.failure();
  std::unordered_set<std::string> out;
  for (const auto& n : nodes.value())
    if (n.propertyId) out.insert(*n.propertyId);
  return out;
}

}  // namespace tenvora
