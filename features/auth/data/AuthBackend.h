#pragma once
#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Json.h"

namespace tenvora {

// The account of a backend session.
struct BackendAuthUser {
  std::string id;
  std::optional<std::string> email;
  std::optional<DateTime> emailConfirmedAt;
  Json metadata = Json::object();  // "first_name", "last_name", "phone" when given at sign-up
};

struct BackendAuthSession {
  std::string accessToken;
  BackendAuthUser user;
};

// What the accounts feature asks of the backend client. Calls throw the errors of AuthErrors.h:
// AuthNetworkError, BackendAuthError (authentication service), BackendRequestError (the rest).
class AuthBackend {
 public:
  virtual ~AuthBackend() = default;

  // None when the answer holds no user or no session.
  virtual QCoro::Task<std::optional<BackendAuthSession>> signInWithPassword(std::string email, std::string password) = 0;
  // Refreshes the client's current session with its refresh token.
  virtual QCoro::Task<std::optional<BackendAuthSession>> refreshSession() = 0;
  // The client forgets its session even when the backend cannot be told.
  virtual QCoro::Task<> signOut() = 0;
  virtual std::optional<BackendAuthSession> currentSession() const = 0;
  // Calls `ended` each time the client's session ends by itself (a refused refresh) or by a sign-out.
  virtual Subscription onSessionEnded(std::function<void()> ended) {
    (void)ended;
    return {};
  }

  // The "users" row whose "user_id" equals the id. exactlyOne: no row or several is an error of
  // the backend; otherwise none when there is no row.
  virtual QCoro::Task<std::optional<Json>> fetchUserRow(std::string userId, bool exactlyOne) = 0;
  // Insert or replace on conflict "user_id".
  virtual QCoro::Task<> upsertUserRow(Json row) = 0;
  // The "property_id" of each "user_property_access" row of the user.
  virtual QCoro::Task<Json> fetchPropertyAccessRows(std::string userId) = 0;
  // The single object answered by the remote procedure "get_refresh_config".
  virtual QCoro::Task<Json> fetchRefreshConfig() = 0;
};

}  // namespace tenvora
