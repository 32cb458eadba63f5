/*
 * Sends the editable profile fields to the row with the user's id and parses the returned row into
 * a UserModel. A failed request and a row that can't be parsed both end as a logged server failure
 * carrying the cause's text.
 */
#include "features/profile/data/UserProfileRemoteDataSourceImpl.h"

#include "core/backend/BackendClient.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

QCoro::Task<Result<UserModel>> UserProfileRemoteDataSourceImpl::updateUserProfile(UserModel user) {
  RestQuery target("users");
  target.eq("user_id", user.userId);
  auto row = co_await backend_->rest().updateSingle(std::move(target), profileUpdateBody(user));
  if (!row.ok()) {
    const std::string error = row.error().toString();
    appLog("Error updating user profile in Supabase: " + error, LogLevel::error);
    co_return Failure::server(error);
  }
  // Tells of the request only: the row is parsed after this, so an error line can still follow for
  // the same update.
  appLog("Successfully updated user profile for " + user.userId, LogLevel::info);
  auto stored = UserModel::fromJson(row.value());
  if (!stored.ok()) {
    appLog("Error updating user profile in Supabase: " + stored.failure().message, LogLevel::error);
    co_return Failure::server(stored.failure().message);
  }
  const UserModel model = stored.value();
  co_return model;
}

}  // namespace tenvora
