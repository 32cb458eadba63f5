/*
 * Adapts the shared backend client to the calls the accounts feature needs. Each request awaits
 * the client, then either unwraps the result or throws one of the error classes that the guard
 * later classifies. Sessions are copied into the feature's own structure by toAuthSession, so
 * callers hold no reference into the client. Session state lives in the client alone; this class
 * stores nothing but the pointer to it.
 */
#include "features/auth/data/AuthBackendClient.h"

#include "core/foundation/AppLog.h"
#include "features/auth/data/AuthErrors.h"

namespace tenvora {
namespace {

BackendAuthSession toAuthSession(const AuthSession& s) {
  BackendAuthSession out;
  out.accessToken = s.accessToken;
  out.user.id = s.user.id;
  // An empty address becomes none, so a reader needs to test only for presence.
  if (!s.user.email.empty()) out.user.email = s.user.email;
  if (s.user.emailConfirmedAt) {
    // A confirmation time that does not parse still says the address was confirmed.
    out.user.emailConfirmedAt = DateTime::parse(*s.user.emailConfirmedAt).value_or(DateTime());
  }
  // Metadata of another JSON kind, such as null or an array, is replaced by an empty object, so
  // key lookups downstream always meet an object.
  out.user.metadata = s.user.userMetadata.is_object() ? s.user.userMetadata : Json::object();
  return out;
}

template <class T>
T valueOrThrow(const BackendClient& client, BackendResult<T> result) {
  // throwBackendError does not return, so the value below is read only from a successful result.
  if (!result.ok()) throwBackendError(result.error(), client.config().url);
  return std::move(result).value();
}

}  // namespace

// Tests run from network to authentication to the rest, and the first match decides the class
// thrown. Only the network case writes a log line, and only when an address was given.
void throwBackendError(const BackendError& error, std::string_view backendUrl) {
  if (error.isNetwork()) {
    if (!backendUrl.empty())
      consoleLine("⚠️ Could not reach the backend at " + std::string(backendUrl) + ": " + error.toString());
    throw AuthNetworkError(error.toString());
  }
  // An authentication error without a message falls back to its full text form, so what() still
  // has something to show.
  if (error.isAuth()) throw BackendAuthError(error.message.empty() ? error.toString() : error.message);
  throw BackendRequestError(error.status, error.toString());
}

AuthBackendClient::AuthBackendClient(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {}

QCoro::Task<std::optional<BackendAuthSession>> AuthBackendClient::signInWithPassword(std::string email,
                                                                                     std::string password) {
  // A failed sign-in throws here, so this implementation does not use the empty optional the
  // interface allows.
  const auto session = valueOrThrow(*client_, co_await client_->signInWithPassword(std::move(email), std::move(password)));
  co_return toAuthSession(session);
}

QCoro::Task<std::optional<BackendAuthSession>> AuthBackendClient::refreshSession() {
  auto result = co_await client_->refreshSession();
  // Only a refused refresh token is an ended session; any other answer (an overloaded service, another 4xx, an
  // answer that cannot be read) refused nothing: the grace period decides.
  if (!result.ok() && result.error().isAuth() && !result.error().refusesRefreshToken())
    throw BackendRequestError(result.error().status, result.error().toString());
  // What remains is a success, a refused refresh token, thrown as BackendAuthError, or an error
  // outside authentication, such as AuthNetworkError for an unreachable backend.
  const auto session = valueOrThrow(*client_, std::move(result));
  co_return toAuthSession(session);
}

QCoro::Task<> AuthBackendClient::signOut() {
  auto result = co_await client_->signOut();
  if (!result.ok()) throwBackendError(result.error(), client_->config().url);
}

std::optional<BackendAuthSession> AuthBackendClient::currentSession() const {
  const auto& session = client_->currentSession();
  if (!session) return std::nullopt;
  return toAuthSession(*session);
}

Subscription AuthBackendClient::onSessionEnded(std::function<void()> ended) {
  // A change that carries a session, such as a new sign-in, is passed over; only an empty one
  // calls the callback.
  return client_->sessionChanges().subscribe([ended = std::move(ended)](const std::optional<AuthSession>& s) {
    if (!s) ended();
  });
}

QCoro::Task<std::optional<Json>> AuthBackendClient::fetchUserRow(std::string userId, bool exactlyOne) {
  RestQuery query("users");
  query.eq("user_id", userId);
  // The two reads differ when no row matches: single reports an error, which throws, while
  // maybeSingle answers with none.
  if (exactlyOne) co_return std::optional<Json>{valueOrThrow(*client_, co_await client_->rest().single(query))};
  co_return valueOrThrow(*client_, co_await client_->rest().maybeSingle(query));
}

QCoro::Task<> AuthBackendClient::upsertUserRow(Json row) {
  UpsertOptions options;
  options.onConflict = "user_id";
  (void)valueOrThrow(*client_, co_await client_->rest().upsert(RestQuery("users"), std::move(row), options));
}

QCoro::Task<Json> AuthBackendClient::fetchPropertyAccessRows(std::string userId) {
  RestQuery query("user_property_access");
  query.select("property_id").eq("user_id", userId);
  co_return valueOrThrow(*client_, co_await client_->rest().select(query));
}

QCoro::Task<Json> AuthBackendClient::fetchRefreshConfig() {
  co_return valueOrThrow(*client_, co_await client_->rest().rpc("get_refresh_config", Json::object(), ReadShape::singleObject));
}

}  // namespace tenvora
