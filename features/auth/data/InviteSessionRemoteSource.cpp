/*
 * Exchanges an invitation's refresh token for a session and loads the matching "users" row. The
 * session comes first because its answer supplies the user id for the query; a row that does not
 * parse is returned as fromJson's own failure.
 */
#include "features/auth/data/InviteSessionRemoteSource.h"

namespace tenvora {

QCoro::Task<Result<UserModel>> InviteSessionRemoteSource::takeInvitedSession(std::string refreshToken) {
  const auto session = co_await client_->setSessionFromRefreshToken(std::move(refreshToken));
  if (!session.ok()) co_return session.error().toFailure();
  RestQuery query("users");
  query.eq("user_id", session.value().user.id);
  const auto row = co_await client_->rest().maybeSingle(std::move(query));
  if (!row.ok()) co_return row.error().toFailure();
  if (!row.value()) co_return Failure::server("The invited account has no user record.");
  co_return UserModel::fromJson(*row.value());
}

}  // namespace tenvora
