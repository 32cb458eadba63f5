#pragma once
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/backend/BackendConfig.h"
#include "core/backend/BackendResult.h"
#include "core/backend/auth/AuthSession.h"
#include "core/backend/functions/FunctionResponse.h"
#include "core/backend/rest/RestClient.h"
#include "core/backend/storage/StorageClient.h"
#include "core/foundation/Broadcast.h"
#include "core/foundation/Clock.h"

namespace tenvora {

class RealtimeClient;
struct RealtimeOptions;
class SessionHttpClient;

// A session is refreshed before a request when it expires within this margin.
inline constexpr std::chrono::seconds kSessionRefreshMargin{60};

// Lets concurrent callers wait for the one refresh in flight.
class RefreshGate : public QObject {
  Q_OBJECT
 public:
  Q_SIGNAL void finished();
};

// The main backend client: holds the current auth session and offers auth, tables, server
// functions, storage and realtime. Requests other than auth carry the session's access token
// (refreshed first when it is about to expire), else the anonymous key.
class BackendClient {
 public:
  BackendClient(BackendConfig config, std::shared_ptr<HttpClient> http, std::shared_ptr<Clock> clock = systemClock());
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  const BackendConfig& config() const { return config_; }
  RestClient& rest() { return *rest_; }
  StorageClient& storage() { return *storage_; }
  // Created on first use; options apply only to that first call.
  RealtimeClient& realtime();
  RealtimeClient& realtime(const RealtimeOptions& options);

  // --- auth ---
  QCoro::Task<BackendResult<AuthSession>> signInWithPassword(std::string email, std::string password);
  // Exchanges the current refresh token; auth error "Auth session missing!" without a session.
  // A refused token ends the session; a network failure keeps it.
  QCoro::Task<BackendResult<AuthSession>> refreshSession();
  // Takes over the session of a refresh token (an invitation link); "Refresh token cannot be empty".
  QCoro::Task<BackendResult<AuthSession>> setSessionFromRefreshToken(std::string refreshToken);
  // Ends the backend session; the local session is forgotten whatever the backend answers.
  QCoro::Task<BackendResult<void>> signOut();
  QCoro::Task<BackendResult<AuthUser>> updatePassword(std::string newPassword);
  // The signed-in account as the backend holds it now.
  QCoro::Task<BackendResult<AuthUser>> fetchUser();

  const std::optional<AuthSession>& currentSession() const { return session_; }
  std::optional<AuthUser> currentUser() const;
  std::optional<std::string> accessToken() const;
  // Adopts a session kept from an earlier run.
  void restoreSession(AuthSession session);
  // Every change of the session (sign-in, refresh, sign-out, refusal); none when it ended.
  Broadcast<std::optional<AuthSession>>& sessionChanges() { return sessionChanges_; }

  // --- server functions ---
  // POST of a JSON object to the function; every answered status is a value, only a missing
  // answer is an error.
  QCoro::Task<BackendResult<FunctionResponse>> invokeFunction(std::string name, Json body = Json::object(),
                                                              std::chrono::milliseconds timeout = kDefaultBackendTimeout);

  // Refreshes the session when it expires within kSessionRefreshMargin. Never fails.
  QCoro::Task<> ensureFreshSession();
  // After the backend refused refusedToken: one refresh, shared with every caller refused meanwhile
  // (none when the session holds a newer token already). True when a renewed session is there to resend with.
  QCoro::Task<bool> refreshAfterRefusal(std::string refusedToken);

 private:
  friend class SessionHttpClient;
  QCoro::Task<BackendResult<AuthSession>> tokenRequest(std::string grant, Json body);
  HttpRequest authRequest(std::string method, std::string path) const;
  std::int64_t nowSeconds() const;
  void setSession(std::optional<AuthSession> session);

  BackendConfig config_;
  std::shared_ptr<HttpClient> http_;  // the plain client, for auth
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<SessionHttpClient> sessionHttp_;  // adds the bearer, refreshes first
  std::unique_ptr<RestClient> rest_;
  std::unique_ptr<StorageClient> storage_;
  std::unique_ptr<RealtimeClient> realtime_;
  std::optional<AuthSession> session_;
  Broadcast<std::optional<AuthSession>> sessionChanges_;
  std::unique_ptr<RefreshGate> gate_;
  bool refreshing_ = false;
  std::optional<BackendResult<AuthSession>> lastRefresh_;
  // Expires first thing on destruction: a coroutine resumed after this client went (its request
  // cancelled, or answered late) checks it before touching the client.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tenvora
