#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"
#include "tools/local_backend/Common.h"

namespace tenvora::local {

// Accounts, password sign-in, signed tokens with expiry, refresh-token rotation and sign-out.
class AuthService {
 public:
  // Password guessing is bounded per address (trimmed, any letter case), whoever asks: this many failed
  // sign-ins within the window lock password sign-in of the address for the lock's length.
  static constexpr int kFailedSignInsPerWindow = 10;
  static constexpr std::chrono::seconds kFailedSignInWindow{15 * 60};
  static constexpr std::chrono::seconds kSignInLock{15 * 60};

  AuthService(sqlite::Database& db, std::shared_ptr<Clock> clock, std::string jwtSecret,
              std::chrono::seconds accessTokenLifetime);

  static void createTables(sqlite::Database& db);
  void setSigningSecret(std::string secret) { secret_ = std::move(secret); }
  // Requests under /auth/v1; subpath like "/token".
  ServerResponse handle(const ServerRequest& request, const std::string& subpath);

  // The caller of a bearer token: anonymous for none or the anonymous key; an ApiError (401) for a
  // token that is forged, expired or of an ended session.
  Caller callerFor(const std::string& bearer, const std::string& anonKey) const;

  // Administration, for the server functions, the harness and the demo.
  std::string createAccount(const std::string& email, const std::optional<std::string>& password, bool confirmed,
                            bool invited, const Json& userMetadata = Json::object());
  std::optional<std::string> userIdByEmail(const std::string& email) const;
  std::optional<std::string> emailOf(const std::string& userId) const;
  bool isConfirmed(const std::string& userId) const;
  bool hasPassword(const std::string& userId) const;
  // Hashes as long for an account without a password, or none, as for one with it.
  bool checkPassword(const std::string& userId, const std::string& password) const;
  void setPassword(const std::string& userId, const std::string& password);
  void confirmEmail(const std::string& userId);
  // Sets these members of the account's user metadata, keeping the others.
  void mergeUserMetadata(const std::string& userId, const Json& fields);
  void changeEmail(const std::string& userId, const std::string& email);
  void deleteAccount(const std::string& userId);
  // Ends the account's sessions, all but the one given.
  void revokeSessions(const std::string& userId, const std::string& exceptSession = {});
  // Whether the session exists and was not ended (signed out, a reset, a reused refresh token).
  bool sessionLive(const std::string& sessionId) const;
  // A new session: the token endpoint's answer.
  Json issueSession(const std::string& userId);
  Json userJson(const std::string& userId) const;

 private:
  ServerResponse passwordGrant(const Json& body);
  ServerResponse refreshGrant(const Json& body);
  std::string accessToken(const std::string& userId, const std::string& sessionId) const;
  std::int64_t now() const;
  bool signInLocked(const std::string& address) const;
  void countFailedSignIn(const std::string& address);
  // The user id of a valid bearer of a live session, or the auth error to answer.
  std::optional<std::string> sessionUser(const ServerRequest& request, std::string* sessionId, ServerResponse* error) const;

  sqlite::Database& db_;
  std::shared_ptr<Clock> clock_;
  std::string secret_;
  std::chrono::seconds lifetime_;
};

}  // namespace tenvora::local
