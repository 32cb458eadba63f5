/*
 * Runs sign-in, refresh, sign-out and current-user loading against the backend, and keeps the
 * local store in step with the outcome. Sign-in and refresh follow the same path: get a session,
 * take the server time, read the "users" row, refuse blocked accounts, then store the session and
 * last of all the refresh time. Errors leave as exceptions, and their kind matters, because
 * refresh separates a refused session from a backend that merely failed. C++ forbids co_await
 * inside a catch handler, so methods that must await after an error first carry it out of the
 * handler.
 */
#include "features/auth/data/AuthRemoteDataSourceImpl.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/foundation/AppLog.h"
#include "features/auth/data/AuthErrors.h"

namespace tenvora {
namespace {

// Shown when an account is blocked but its row gives no reason.
constexpr auto kSuspended = "Your account has been suspended. Please contact support.";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char of UTF-8 text can hold.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Matches only if both sides are lower case: callers pass text through lower() and write the words
// that way.
bool contains(const std::string& lowered, std::string_view word) { return lowered.find(word) != std::string::npos; }

// Texts by which an error reports that the backend could not be reached.
bool mentionsNetwork(const std::string& text) {
  // Keep these entries in lower case, since they are searched for in lowered text;
  // "SocketException: Failed host lookup" matches through two of them.
  static constexpr std::array<std::string_view, 6> kWords{"failed host lookup",    "socketexception",
                                                          "handshakeexception",    "connection terminated",
                                                          "clientexception",       "network is unreachable"};
  const auto l = lower(text);
  return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view w) { return contains(l, w); });
}

// A missing key or a non-string value gives an empty string, so loosely filled metadata cannot
// make get<std::string> throw.
std::string metadataText(const Json& metadata, const char* key) {
  const auto it = metadata.find(key);
  return it != metadata.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

AuthRemoteDataSourceImpl::AuthRemoteDataSourceImpl(std::shared_ptr<AuthBackend> backend,
                                                   std::shared_ptr<AuthLocalDataSource> store,
                                                   std::shared_ptr<SessionConfigService> config,
                                                   std::shared_ptr<Clock> clock)
    : backend_(std::move(backend)), store_(std::move(store)), config_(std::move(config)), clock_(std::move(clock)) {}

// Fetching the config also stores the grace period and clock offset; only the server time is used
// here. A failed fetch must not fail the sign-in or refresh around it, so the error is logged and
// the device's UTC time stands in.
QCoro::Task<DateTime> AuthRemoteDataSourceImpl::syncServerTime(const char* failureLine) {
  std::string error;
  try {
    const ServerConfig config = co_await config_->fetchServerConfig();
    co_return config.serverNow;
  } catch (const std::exception& e) {
    error = errorTextForm(e);
  }
  consoleLine(failureLine + error);
  co_return clock_->nowUtc();
}

// A missing or unreadable row throws. During a refresh these errors land in the general handler,
// so they do not end the session the way a refused token does.
QCoro::Task<UserModel> AuthRemoteDataSourceImpl::readUserRow(const std::string& userId) {
  const auto row = co_await backend_->fetchUserRow(userId, /*exactlyOne=*/true);
  if (!row) throw BackendRequestError(406, "No \"users\" row for the signed-in account");
  auto user = UserModel::fromJson(*row);
  if (!user.ok()) throw PlainError(user.failure().message);
  co_return std::move(user).value();
}

// Backend errors are logged and swallowed so that the caller can still throw the actual reason for
// the refusal. Only userId is read from the user.
QCoro::Task<> AuthRemoteDataSourceImpl::dropBackendSession(const UserModel& user) {
  // The client forgets its session even when the backend cannot be told; that is all we need.
  try {
    co_await backend_->signOut();
  } catch (const std::exception& e) {
    consoleLine(std::string("Sign-out of a refused account could not reach the backend: ") + errorTextForm(e));
  }
  consoleLine("Backend session of user " + user.userId + " ended.");
}

// Landlords get no list, and any list saved earlier is deleted. For other users the ids are saved
// as a JSON array of strings, replacing the previous one; a reply that is not an array saves an
// empty list.
QCoro::Task<> AuthRemoteDataSourceImpl::storePropertyAccess(const UserModel& user) {
  if (user.isLandlord()) {
    valueOrThrow(co_await store_->deletePropertyAccessData());
    co_return;
  }
  const Json rows = co_await backend_->fetchPropertyAccessRows(user.userId);
  Json ids = Json::array();
  if (rows.is_array()) {
    for (const Json& row : rows) {
      // A row may be an object or a bare id, and ids that are not strings are dumped to text:
      // [{"property_id": 7}, "a1"] becomes ["7", "a1"].
      const Json id = row.is_object() ? row.value("property_id", Json()) : row;
      ids.push_back(id.is_string() ? id.get<std::string>() : id.dump());
    }
  }
  valueOrThrow(co_await store_->savePropertyAccessData(ids.dump()));
  consoleLine("Fetched and saved " + std::to_string(ids.size()) + " property access rights.");
}

// Each refusal drops the backend session before throwing, and nothing is written locally until the
// account has passed the checks.
QCoro::Task<AuthSessionData> AuthRemoteDataSourceImpl::signIn(std::string email, std::string password) {
  consoleLine("Starting login process for email: " + email);
  std::string authMessage;
  try {
    const auto answer = co_await backend_->signInWithPassword(email, std::move(password));
    if (!answer) throw PlainError("Login failed. User or session data is null.");
    if (!answer->user.emailConfirmedAt) {
      // No row has been read yet, so this model carries just the id that dropBackendSession logs.
      UserModel unconfirmed;
      unconfirmed.userId = answer->user.id;
      co_await dropBackendSession(unconfirmed);
      throw FailureError(Failure::emailNotConfirmed(email, "Email not confirmed"));
    }

    // Taken now but saved only at the end, so a sign-in that fails later leaves the old refresh
    // time in place.
    const DateTime serverNow = co_await syncServerTime("⚠️ Failed to fetch server config on login: ");

    UserModel user = co_await readUserRow(answer->user.id);
    if (user.isBlocked) {
      co_await dropBackendSession(user);
      throw PlainError(user.blockedReason.value_or(kSuspended));
    }
    consoleLine("User profile found for " + user.email.value_or("") + ". Account is active.");
    if (!user.ownerId()) {
      // No backend session may outlive a refused sign-in: the next start-up would resume it.
      co_await dropBackendSession(user);
      throw PlainError("Data integrity issue: User not invited.");
    }
    // Comes before saveSession: if the rights cannot be fetched or stored, this throws and no new
    // session is saved without them.
    co_await storePropertyAccess(user);
    valueOrThrow(co_await store_->saveSession(answer->accessToken, user));
    // Moved only by a sign-in that went through, like a refresh.
    valueOrThrow(co_await store_->saveLastRefreshTime(serverNow));
    co_return AuthSessionData{std::move(user)};
  } catch (const BackendAuthError& e) {
    // Only the backend's auth errors are reworded below; exceptions of other kinds leave signIn as
    // they were thrown.
    authMessage = e.what();
  }
  consoleLine("Login failed with an AuthException: " + authMessage);
  // "Invalid login credentials" becomes the wrong-password text, and "Email not confirmed" gives
  // the same failure as a missing confirmation time above. Other messages are thrown on unchanged.
  const auto l = lower(authMessage);
  if (contains(l, "email not confirmed")) throw FailureError(Failure::emailNotConfirmed(email, authMessage));
  if (contains(l, "invalid login credentials")) throw PlainError("Invalid email or password. Please try again.");
  throw BackendAuthError(authMessage);
}

// Works in two stages: the first does the refresh and captures whatever is thrown, the second
// translates it into the failure the caller sees. Keep new steps inside the first try so that
// their errors are translated too.
QCoro::Task<AuthSessionData> AuthRemoteDataSourceImpl::refreshSession() {
  consoleLine("🔄 Attempting to refresh session with server...");
  std::exception_ptr error;
  try {
    const auto answer = co_await backend_->refreshSession();
    if (!answer) {
      consoleLine("❌ Refresh failed: No user or session in response");
      // Does not reach the caller as an expired session: the FailureError handler below turns it
      // into a server failure.
      throw FailureError(Failure::sessionExpired("Session refresh returned null"));
    }
    consoleLine("✅ Server accepted refresh token. Session is valid.");
    const DateTime serverNow = co_await syncServerTime("⚠️ Failed to fetch server config on refresh: ");
    UserModel user = co_await readUserRow(answer->user.id);
    if (user.isBlocked) {
      co_await dropBackendSession(user);
      // A blocked account also loses its local session, otherwise the stored user would be found
      // again at the next start.
      valueOrThrow(co_await store_->clearSession());
      throw FailureError(Failure::accountBlocked(user.blockedReason.value_or(kSuspended)));
    }
    // A sign-out while the refresh waited has cleared the store; saving now would undo it.
    if (!backend_->currentSession()) throw BackendAuthError("Auth session missing!");
    valueOrThrow(co_await store_->saveSession(answer->accessToken, user));
    valueOrThrow(co_await store_->saveLastRefreshTime(serverNow));
    co_return AuthSessionData{std::move(user)};
  } catch (...) {
    error = std::current_exception();
  }

  // Specific types must come before std::exception, which would otherwise take them all. The
  // chosen handler decides whether the user is signed out, so a new exception type needs a
  // deliberate place here.
  try {
    std::rethrow_exception(error);
  } catch (const FailureError& e) {
    // A block is final and passes unchanged; other FailureErrors from the first stage become
    // server failures.
    if (e.failure().kind == FailureKind::accountBlocked) throw;
    const std::string t = errorTextForm(e);
    consoleLine("❌ Unexpected error during refresh: " + t);
    // An answer without a session refused nothing either.
    throw FailureError(Failure::server("Failed to refresh session: " + t));
  } catch (const StorageError&) {
    throw;  // the guard reports local storage as such
  } catch (const AuthNetworkError& e) {
    consoleLine(std::string("❌ Network error during refresh: ") + e.what());
    throw FailureError(Failure::network("No internet connection. Could not refresh session."));
  } catch (const BackendAuthError& e) {
    // The refresh token itself was refused (or the session is gone): only this ends the session at once.
    const std::string m = e.what();
    consoleLine("❌ Server rejected refresh token: " + m);
    // Checked first because an auth error can also wrap a lost connection: "SocketException:
    // Failed host lookup" yields a network failure, while "Invalid Refresh Token" yields an
    // expired session.
    if (mentionsNetwork(m)) throw FailureError(Failure::network("Network error: " + m));
    throw FailureError(Failure::sessionExpired("Your session has expired. Please log in again. (" + m + ")"));
  } catch (const std::exception& e) {
    // Any other answer (a 429, another 4xx, 5xx, an unreadable reply, the "users" row) refused nothing: the
    // user stays signed in and the grace period decides.
    const std::string t = errorTextForm(e);
    consoleLine("❌ Unexpected error during refresh: " + t);
    if (mentionsNetwork(t)) throw FailureError(Failure::network("Network error: " + t));
    throw FailureError(Failure::server("Failed to refresh session: " + t));
  }
}

// The remote error is held back until the local session is cleared, then rethrown so that the
// caller still learns of it. If the clearing itself fails, that error is thrown instead.
QCoro::Task<> AuthRemoteDataSourceImpl::signOut() {
  consoleLine("Starting logout process");
  std::exception_ptr remoteError;
  try {
    co_await backend_->signOut();
    consoleLine("Remote logout successful.");
  } catch (...) {
    remoteError = std::current_exception();
  }
  valueOrThrow(co_await store_->clearSession());
  consoleLine("Local session data cleared.");
  if (remoteError) std::rethrow_exception(remoteError);
}

// The stored user comes first, then the backend session's user. A stored user is returned as
// stored, even when a fresher row was fetched, because that row is consulted only for a block.
QCoro::Task<std::optional<UserModel>> AuthRemoteDataSourceImpl::currentUser() {
  consoleLine("Fetching current user from local session (if available).");
  if (const auto stored = valueOrThrow(co_await store_->getUserData())) {
    auto user = UserModel::parse(*stored);
    if (user.ok()) {
      consoleLine("Retrieved user from local storage: " + user.value().toJson().dump());
      // The stored copy may be old: a block set since then is caught here when the backend answers.
      bool blocked = user.value().isBlocked;
      std::optional<std::string> reason = user.value().blockedReason;
      // Skipped when the stored copy is already blocked or there is no session to ask with. A
      // failed lookup or a missing row lets the stored user through, so the app can start offline.
      if (!blocked && backend_->currentSession()) {
        try {
          if (const auto row = co_await backend_->fetchUserRow(user.value().userId, /*exactlyOne=*/false)) {
            if (auto fresh = UserModel::fromJson(*row); fresh.ok() && fresh.value().isBlocked) {
              blocked = true;
              reason = fresh.value().blockedReason;
            }
          }
        } catch (const std::exception& e) {
          consoleLine("Could not check the stored user against the backend: " + errorTextForm(e));
        }
      }
      if (!blocked) co_return std::move(user).value();
      co_await dropBackendSession(user.value());
      // This path lies outside the try below, so it has to clear the store itself.
      valueOrThrow(co_await store_->clearSession());
      throw FailureError(Failure::accountBlocked(reason.value_or(kSuspended)));
    }
    consoleLine("Error parsing locally stored user data: " + user.failure().message + ".");
    // Unreadable data is discarded, and control goes on to the backend session instead of failing.
    valueOrThrow(co_await store_->clearSession());
  }

  std::exception_ptr error;
  try {
    const auto session = backend_->currentSession();
    if (!session) {
      // Without a stored user or a backend session the result is "signed out"; clearing removes
      // leftovers such as a token without its user.
      valueOrThrow(co_await store_->clearSession());
      co_return std::nullopt;
    }
    const auto row = co_await backend_->fetchUserRow(session->user.id, /*exactlyOne=*/false);
    UserModel user;
    // A signed-in account without a row gets one built from its sign-up metadata. Absent names
    // become empty strings, while an absent email is written as an explicit null.
    if (!row) {
      const Json& meta = session->user.metadata;
      user.userId = session->user.id;
      user.firstName = metadataText(meta, "first_name");
      user.lastName = metadataText(meta, "last_name");
      user.phone = metadataText(meta, "phone");
      user.email = session->user.email;
      Json newRow = Json::object();
      newRow["user_id"] = user.userId;
      newRow["first_name"] = user.firstName;
      newRow["last_name"] = user.lastName;
      newRow["phone"] = user.phone;
      newRow["email"] = user.email ? Json(*user.email) : Json(nullptr);
      co_await backend_->upsertUserRow(std::move(newRow));
    } else {
      auto parsed = UserModel::fromJson(*row);
      if (!parsed.ok()) throw PlainError(parsed.failure().message);
      user = std::move(parsed).value();
    }
    if (user.isBlocked) {
      co_await dropBackendSession(user);
      // The catch below clears the local store for this case as well.
      throw FailureError(Failure::accountBlocked(user.blockedReason.value_or(kSuspended)));
    }
    // Saves the user alone; the stored access token and refresh time are not touched.
    valueOrThrow(co_await store_->saveUserData(user.toJsonText()));
    co_return user;
  } catch (...) {
    error = std::current_exception();
  }
  // Stays as it is when something not derived from std::exception was thrown.
  std::string text = "Unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = errorTextForm(e);
  } catch (...) {
  }
  consoleLine("Error fetching current user: " + text + ". Clearing local session data.");
  // A failure to clear is only logged, so that the original error is the one rethrown.
  if (const auto cleared = co_await store_->clearSession(); !cleared.ok()) {
    appLog("Could not clear the session after a failed user load: " + cleared.failure().message, LogLevel::warning);
  }
  std::rethrow_exception(error);
}

}  // namespace tenvora
