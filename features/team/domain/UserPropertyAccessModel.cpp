/*
 * Turns one JSON grant row into a model, or into a server Failure when the row is no object or
 * lacks one of its two ids.
 */
#include "features/team/domain/UserPropertyAccessModel.h"

namespace tenvora {
namespace {

// A missing key, a null and a number all give nullopt; an empty text is still a text and is
// returned.
std::optional<std::string> textAt(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

Result<UserPropertyAccessModel> UserPropertyAccessModel::fromJson(const Json& row) {
  if (!row.is_object()) return Failure::server("A grant row must be a JSON object.");
  auto userId = textAt(row, "user_id");
  auto propertyId = textAt(row, "property_id");
  if (!userId || !propertyId) return Failure::server("A grant row needs \"user_id\" and \"property_id\" texts.");
  UserPropertyAccessModel grant;
  // Must come before the two moves below, because the default id is built from both texts.
  grant.id = textAt(row, "id").value_or(UserPropertyAccess::defaultId(*userId, *propertyId));
  grant.userId = std::move(*userId);
  grant.propertyId = std::move(*propertyId);
  if (auto at = textAt(row, "updated_at")) grant.updatedAt = DateTime::parse(*at);
  return grant;
}

}  // namespace tenvora
