/*
 * Keeps one auth session and puts its access token on table, storage, function and user requests,
 * renewing it when it nears expiry or the backend refuses it. Such requests pass through
 * SessionHttpClient, which asks BackendClient for a fresh session, while sign-in, token exchange
 * and logout go straight to the plain client. Concurrent refreshes share one exchange: the first
 * sets refreshing_, the rest wait on gate_ and read lastRefresh_. Session changes go through
 * setSession, which informs realtime and subscribers. Coroutines may outlive the client, so those
 * that touch it after a suspension check a weak pointer first.
 */
#include "core/backend/BackendClient.h"

#include <QCoroSignal>

#include "core/backend/realtime/RealtimeClient.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

namespace {

// Compares with a slash added to the base so that a longer sibling path does not match:
// "/rest/v1/items" and "/rest/v1" belong to the rest service, "/rest/v10" does not. An address
// under none of the four yields no service, and its refusals then start no refresh.
std::optional<BackendService> serviceOf(const BackendConfig& config, const std::string& url) {
  const auto under = [&url](const std::string& base) { return url.rfind(base + "/", 0) == 0 || url == base; };
  if (under(config.restUrl())) return BackendService::rest;
  if (under(config.storageUrl())) return BackendService::storage;
  if (under(config.functionsUrl())) return BackendService::functions;
  if (under(config.authUrl())) return BackendService::auth;
  return std::nullopt;
}

}  // namespace

// Decorates the plain client for table, function, storage and auth user requests: the session is
// refreshed when due and its access token replaces the anonymous bearer. An answer that refuses that
// token gets one refresh (shared with every request refused meanwhile) and the request goes once more.
class SessionHttpClient final : public HttpClient, public std::enable_shared_from_this<SessionHttpClient> {
 public:
  SessionHttpClient(std::shared_ptr<HttpClient> inner, BackendClient* owner) : inner_(std::move(inner)), owner_(owner) {}
  void detach() { owner_ = nullptr; }
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    // The decorator may be destroyed while a refresh or request is awaited; the weak pointer tells
    // that before a member is read again.
    const std::weak_ptr<SessionHttpClient> self = weak_from_this();
    std::optional<std::string> sent;
    if (owner_) {
      co_await owner_->ensureFreshSession();
      if (self.expired()) co_return HttpResponse::failure(HttpErrorKind::cancelled, "request cancelled");
      if (owner_) sent = owner_->accessToken();
      if (sent) request.setHeader("Authorization", "Bearer " + *sent);
    }
    if (!sent) co_return co_await inner_->send(std::move(request));
    // The copies serve the second attempt: inner keeps the plain client alive across the wait, and
    // again keeps the request that the first send moves away.
    const std::shared_ptr<HttpClient> inner = inner_;
    HttpRequest again = request;
    HttpResponse response = co_await inner->send(std::move(request));
    if (self.expired() || !owner_ || !refusesToken(response, again.url)) co_return response;
    appLog("The backend refused the session token; refreshing the session once", LogLevel::warning);
    const bool renewed = co_await owner_->refreshAfterRefusal(*sent);
    if (self.expired() || !owner_ || !renewed) co_return response;
    const auto token = owner_->accessToken();
    if (!token) co_return response;
    again.setHeader("Authorization", "Bearer " + *token);
    co_return co_await inner->send(std::move(again));
  }

 private:
  bool refusesToken(const HttpResponse& response, const std::string& url) const {
    if (!response.answered() || response.success()) return false;
    const auto service = serviceOf(owner_->config(), url);
    if (!service) return false;
    return BackendError::fromResponse(response, *service == BackendService::auth).refusesSessionToken(*service);
  }

  std::shared_ptr<HttpClient> inner_;
  BackendClient* owner_;
};

BackendClient::BackendClient(BackendConfig config, std::shared_ptr<HttpClient> http, std::shared_ptr<Clock> clock)
    : config_(std::move(config)),
      http_(std::move(http)),
      clock_(std::move(clock)),
      sessionHttp_(std::make_shared<SessionHttpClient>(http_, this)),
      gate_(std::make_unique<RefreshGate>()) {
  auto token = [this] { return accessToken(); };
  rest_ = std::make_unique<RestClient>(config_, sessionHttp_, token);
  storage_ = std::make_unique<StorageClient>(config_, sessionHttp_, token);
}

BackendClient::~BackendClient() {
  alive_.reset();
  // Requests still in flight can hold this decorator longer than the client lives; without the
  // detach they would call back through a dangling owner_.
  sessionHttp_->detach();
  if (refreshing_) {
    // Callers waiting behind the refresh in flight would stay suspended for good: the gate outlives
    // this client long enough to wake them from the event loop, and they see the client gone.
    RefreshGate* gate = gate_.release();
    // Queued so that the waiters resume after the destructor has returned, not in the middle of
    // it.
    QMetaObject::invokeMethod(
        gate,
        [gate] {
          Q_EMIT gate->finished();
          gate->deleteLater();
        },
        Qt::QueuedConnection);
  }
}

RealtimeClient& BackendClient::realtime() { return realtime(RealtimeOptions{}); }

RealtimeClient& BackendClient::realtime(const RealtimeOptions& options) {
  if (!realtime_) {
    realtime_ = std::make_unique<RealtimeClient>(config_, [this] { return accessToken(); }, options);
    realtime_->setTokenRefresher([this](std::string refused) { return refreshAfterRefusal(std::move(refused)); });
  }
  return *realtime_;
}

std::int64_t BackendClient::nowSeconds() const { return clock_->nowUtc().millisecondsSinceEpoch() / 1000; }

std::optional<AuthUser> BackendClient::currentUser() const {
  if (!session_) return std::nullopt;
  return session_->user;
}

std::optional<std::string> BackendClient::accessToken() const {
  if (!session_) return std::nullopt;
  return session_->accessToken;
}

void BackendClient::restoreSession(AuthSession session) { setSession(std::move(session)); }

// The only place that assigns session_. The order matters: accessToken() reads the new session for
// realtime, and subscribers are told last, when the client and realtime already have it.
void BackendClient::setSession(std::optional<AuthSession> session) {
  session_ = std::move(session);
  if (realtime_) realtime_->setAccessToken(accessToken());
  sessionChanges_.publish(session_);
}

// Carries no session token: signOut adds it by hand, and the user requests get it from
// SessionHttpClient.
HttpRequest BackendClient::authRequest(std::string method, std::string path) const {
  HttpRequest r;
  r.method = std::move(method);
  r.url = config_.authUrl() + path;
  r.timeout = kDefaultBackendTimeout;
  setBackendHeaders(r, config_, std::nullopt);
  r.setHeader("Content-Type", "application/json");
  return r;
}

// Goes through the plain client: by way of sessionHttp_, an expiring session would make the
// refresh request wait for the very refresh it carries out.
QCoro::Task<BackendResult<AuthSession>> BackendClient::tokenRequest(std::string grant, Json body) {
  HttpRequest r = authRequest("POST", "/token?grant_type=" + grant);
  r.body = body.dump();
  // Copied because the client may be gone when the answer arrives, and the time is read only then.
  const std::shared_ptr<Clock> clock = clock_;
  const HttpResponse response = co_await http_->send(std::move(r));
  if (!response.success()) co_return BackendError::fromFailedResponse(response, true);
  const std::int64_t now = clock->nowUtc().millisecondsSinceEpoch() / 1000;
  auto session = AuthSession::fromJson(Json::parse(response.body, nullptr, false), now);
  if (!session) co_return BackendError::decode("the sign-in answer holds no session", response.status);
  co_return *session;
}

QCoro::Task<BackendResult<AuthSession>> BackendClient::signInWithPassword(std::string email, std::string password) {
  Json body;
  body["email"] = email;
  body["password"] = password;
  const std::weak_ptr<bool> alive = alive_;
  auto r = co_await tokenRequest(std::string("password"), std::move(body));
  if (r.ok() && !alive.expired()) setSession(r.value());
  co_return r;
}

QCoro::Task<BackendResult<AuthSession>> BackendClient::refreshSession() {
  if (refreshing_) {
    // One exchange at a time: a refresh token is valid once.
    const std::weak_ptr<bool> alive = alive_;
    co_await qCoro(gate_.get(), &RefreshGate::finished);
    if (alive.expired()) co_return BackendError::network("request cancelled");
    if (lastRefresh_) {
      // Every waiter gets a copy: the task's promise moves from a non-const lvalue, which would hand the next
      // waiter an emptied session.
      const BackendResult<AuthSession>& kept = *lastRefresh_;
      co_return kept;
    }
  }
  if (!session_) co_return BackendError::auth("Auth session missing!", "session_missing", 400);
  // Set before the first suspension, so a call made while the exchange runs takes the waiting
  // branch above.
  refreshing_ = true;
  // Kept to tell later whether the session is still the one this exchange was started for, for
  // example after a sign-in during the wait.
  const std::string sent = session_->refreshToken;
  Json body;
  body["refresh_token"] = sent;
  const std::weak_ptr<bool> alive = alive_;
  auto r = co_await tokenRequest(std::string("refresh_token"), std::move(body));
  if (alive.expired()) co_return r;
  if (!session_ || session_->refreshToken != sent) {
    // Signed out or replaced meanwhile: the answer belongs to a session that is gone.
    r = BackendError::auth("Auth session missing!", "session_missing", 400);
  } else if (r.ok()) {
    setSession(r.value());
  } else if (r.error().refusesRefreshToken()) {
    // Only a refusal of the token itself ends the session: any other failure may pass with the same token later.
    setSession(std::nullopt);
  }
  refreshing_ = false;
  // Stored before the signal because woken waiters read it; copied, so r is still whole for the
  // return.
  lastRefresh_ = r;
  Q_EMIT gate_->finished();
  co_return r;
}

// Example: two requests sent with T1 are refused. The first refreshes to T2; if the second asks
// after that, T1 differs from T2 and it gets true at once. If it asks during the refresh, it joins
// it through refreshSession.
QCoro::Task<bool> BackendClient::refreshAfterRefusal(std::string refusedToken) {
  if (!session_) co_return false;
  // Refreshed by another refused request meanwhile: its new token serves this one too.
  if (session_->accessToken != refusedToken && !refreshing_) co_return true;
  const std::weak_ptr<bool> alive = alive_;
  const auto r = co_await refreshSession();
  if (alive.expired()) co_return false;
  // A new token may equal the refused one (issued within the same second): the refresh's success decides.
  co_return r.ok() && session_.has_value();
}

// Needs no current session and replaces one only on success; a failed exchange leaves it as it
// was.
QCoro::Task<BackendResult<AuthSession>> BackendClient::setSessionFromRefreshToken(std::string refreshToken) {
  if (refreshToken.empty()) co_return BackendError::auth("Refresh token cannot be empty", "validation_failed", 400);
  Json body;
  body["refresh_token"] = refreshToken;
  const std::weak_ptr<bool> alive = alive_;
  auto r = co_await tokenRequest(std::string("refresh_token"), std::move(body));
  if (r.ok() && !alive.expired()) setSession(r.value());
  co_return r;
}

QCoro::Task<BackendResult<void>> BackendClient::signOut() {
  if (!session_) co_return BackendResult<void>();
  HttpRequest r = authRequest("POST", "/logout");
  // The token must be taken before the next line drops the session. Dropping it before the wait
  // makes the sign-out take effect locally at once, and a refresh in flight then discards its
  // answer.
  r.setHeader("Authorization", "Bearer " + session_->accessToken);
  setSession(std::nullopt);
  const HttpResponse response = co_await http_->send(std::move(r));
  // An already ended session counts as signed out.
  if (response.success() || response.status == 401 || response.status == 403 || response.status == 404)
    co_return BackendResult<void>();
  co_return BackendError::fromFailedResponse(response, true);
}

QCoro::Task<BackendResult<AuthUser>> BackendClient::updatePassword(std::string newPassword) {
  const std::weak_ptr<bool> alive = alive_;
  // A refused refresh can end the session here, so session_ is tested only afterwards; otherwise
  // the request would go out without a user token.
  co_await ensureFreshSession();
  if (alive.expired()) co_return BackendError::network("request cancelled");
  if (!session_) co_return BackendError::auth("Auth session missing!", "session_missing", 400);
  HttpRequest r = authRequest("PUT", "/user");
  Json body;
  body["password"] = newPassword;
  r.body = body.dump();
  const std::shared_ptr<SessionHttpClient> http = sessionHttp_;
  const HttpResponse response = co_await http->send(std::move(r));
  if (!response.success()) co_return BackendError::fromFailedResponse(response, true);
  auto user = AuthUser::fromJson(Json::parse(response.body, nullptr, false));
  if (!user) co_return BackendError::decode("the answer holds no user", response.status);
  if (!alive.expired() && session_) {
    AuthSession updated = *session_;
    updated.user = *user;
    setSession(std::move(updated));
  }
  co_return *user;
}

QCoro::Task<BackendResult<AuthUser>> BackendClient::fetchUser() {
  const std::weak_ptr<bool> alive = alive_;
  co_await ensureFreshSession();
  if (alive.expired()) co_return BackendError::network("request cancelled");
  if (!session_) co_return BackendError::auth("Auth session missing!", "session_missing", 400);
  HttpRequest r = authRequest("GET", "/user");
  r.removeHeader("Content-Type");
  const std::shared_ptr<SessionHttpClient> http = sessionHttp_;
  const HttpResponse response = co_await http->send(std::move(r));
  if (!response.success()) co_return BackendError::fromFailedResponse(response, true);
  auto user = AuthUser::fromJson(Json::parse(response.body, nullptr, false));
  if (!user) co_return BackendError::decode("the answer holds no user", response.status);
  co_return *user;
}

QCoro::Task<> BackendClient::ensureFreshSession() {
  // Asks whether the session is expired 60 seconds from now: with an expiry at 1000 and the time
  // at 950, the check runs with 1010 and a refresh starts. Its failure is dropped; callers go on
  // with whatever session remains.
  if (!session_ || !session_->isExpired(nowSeconds() + kSessionRefreshMargin.count())) co_return;
  (void)co_await refreshSession();
}

QCoro::Task<BackendResult<FunctionResponse>> BackendClient::invokeFunction(std::string name, Json body,
                                                                           std::chrono::milliseconds timeout) {
  HttpRequest r;
  r.method = "POST";
  r.url = config_.functionsUrl() + "/" + percentEncode(name);
  r.timeout = timeout;
  setBackendHeaders(r, config_, accessToken());
  r.setHeader("Content-Type", "application/json");
  r.body = (body.is_null() ? Json::object() : body).dump();
  const HttpResponse response = co_await sessionHttp_->send(std::move(r));
  if (!response.answered()) co_return BackendError::fromFailedResponse(response);
  co_return FunctionResponse::fromAnswer(response.status, response.body);
}

}  // namespace tenvora
