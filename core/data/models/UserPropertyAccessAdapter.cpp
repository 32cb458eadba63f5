/*
 * Reads a grant from a backend row and, when its id is missing or null, builds the id from the
 * user and property ids.
 */
#include "core/data/models/Adapters.h"

namespace tenvora {

Result<UserPropertyAccess> UserPropertyAccessAdapter::fromRemote(const Json& row) const {
  if (!row.is_object()) return ModelAdapter::fromRemote(row);
  auto id = row.find("id");
  if (id != row.end() && !id->is_null()) return ModelAdapter::fromRemote(row);
  // The row is const, so the placeholder goes into a copy.
  Json withId = row;
  withId["id"] = "";  // satisfies the required read; replaced below
  auto read = ModelAdapter::fromRemote(withId);
  if (!read) return read;
  UserPropertyAccess grant = std::move(read).value();
  grant.id = UserPropertyAccess::defaultId(grant.userId, grant.propertyId);
  return grant;
}

}  // namespace tenvora
