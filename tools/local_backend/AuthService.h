#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"
#include "tools/local_backend/Common.h"
#include "tools/local_backend/GuessPacer.h"

namespace tenvora::local {

// Accounts, password sign-in, signed tokens with expiry, refresh-token rotation and sign-out.
class AuthService {
 public:
  // Password guessing is bounded per address (trimmed, any letter case) and caller: this many failed sign-ins
  // from one caller within the window lock that caller's password sign-in of the address for the lock's length.
  // Other callers are not locked, so no stranger locks the owner out.
  static constexpr int kFailedSignInsPerWindow = 10;
  static constexpr std::chrono::seconds kFailedSignInWindow{15 * 60};
  static constexpr std::chrono::seconds kSignInLock{15 * 60};
  // Across callers an address's guesses are slowed, never refused: at most 20 + 3600 / 45 = 100 fail an hour.
  static constexpr GuessPacer::Pace kSignInPace{20, std::chrono::seconds(45)};
  // A caller the account signed in from stays known this long; its sign-ins are never slowed.
  static constexpr std::chrono::seconds kKnownCallerLifetime{30 * 24 * 3600};
  // How recent a session's last password or code proof must be for it to change the password or the address.
  static constexpr std::chrono::seconds kRecentProof{600};
  // An invitation link's session ends after this, used or not; the invitee then takes the code road.
  static constexpr std::chrono::seconds kInvitationLifetime{24 * 3600};

  AuthService(sqlite::Database& db, std::shared_ptr<Clock> clock, std::string jwtSecret,
              std::chrono::seconds accessTokenLifetime);

  static void createTables(sqlite::Database& db);
  void setSigningSecret(std::string secret) { secret_ = std::move(secret); }
  // Requests under /auth/v1; subpath like "/token". A sign-in slowed by the ceiling is answered later.
  ServerResponse handle(const ServerRequest& request, const std::string& subpath);
  // Drops what no rule needs any more: old failures, ended locks, long-unseen callers, ended sessions.
  void prune();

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
  // Whether the session exists and was not ended (signed out, a reset, a reused refresh token, its time up).
  bool sessionLive(const std::string& sessionId) const;
  // A new session: the token endpoint's answer. A sign-in's session holds a proof of the password; an
  // invitation link's holds none and ends after kInvitationLifetime.
  enum class SessionKind { signIn, invitation };
  Json issueSession(const std::string& userId, SessionKind kind = SessionKind::signIn);
  // The session's holder just proved the person again (the current password, a code mailed to them).
  void markProved(const std::string& sessionId);
  // Whether the caller (a client address) signed in to that address before: never slowed.
  bool knownCaller(const std::string& email, const std::string& caller) const;
  // A completed reset by code: the address's password limits end, for every caller.
  void liftSignInLimits(const std::string& email);
  Json userJson(const std::string& userId) const;

 private:
  ServerResponse passwordGrant(const Json& body, const std::string& caller);
  // The password check itself, once the ceiling lets it through.
  ServerResponse checkSignIn(const std::string& email, const std::string& password, const std::string& caller);
  ServerResponse refreshGrant(const Json& body);
  ServerResponse updateUser(const Json& body, const std::string& userId, const std::string& sessionId);
  std::string accessToken(const std::string& userId, const std::string& sessionId) const;
  std::int64_t now() const;
  bool signInLocked(const std::string& address, const std::string& caller) const;
  // Failed sign-ins of the caller since its count last started.
  int callerFailures(const std::string& address, const std::string& caller) const;
  int failuresThisHour(const std::string& address) const;
  void countFailedSignIn(const std::string& address, const std::string& caller);
  bool recentlyProved(const std::string& sessionId) const;
  // The user id of a valid bearer of a live session, or the auth error to answer.
  std::optional<std::string> sessionUser(const ServerRequest& request, std::string* sessionId, ServerResponse* error) const;

  sqlite::Database& db_;
  std::shared_ptr<Clock> clock_;
  std::string secret_;
  std::chrono::seconds lifetime_;
  GuessPacer pacer_;
};

}  // namespace tenvora::local
