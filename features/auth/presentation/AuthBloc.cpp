/*
 * Turns authentication events into states and keeps a signed-in session under watch. An event goes
 * to the handle overload of its type, which awaits use cases or the store and emits the outcome;
 * since the bloc can be closed during a wait, handlers ask isClosed() again before they emit. The
 * watch starts after completeLogin has filled the session, and its timer and row subscription only
 * queue further events. The start-up check and an end signalled by the backend run outside the
 * events and emit through emitState.
 */
#include "features/auth/presentation/AuthBloc.h"

#include <algorithm>

#include "core/foundation/AppLog.h"
#include "features/auth/domain/AuthEvents.h"

namespace tenvora {

// The clock is read through c_, because c has already been moved from at that point. This relies
// on c_ being declared before lastRefreshMark_ in the class.
AuthBloc::AuthBloc(AuthBlocCollaborators c)
    : Bloc(AuthInitial{}), c_(std::move(c)), lastRefreshMark_(c_.clock->nowUtc()) {
  sessionTimer_.setInterval(kSessionTickInterval);
  QObject::connect(&sessionTimer_, &QTimer::timeout, &delayContext_, [this] { onSessionTick(); });
  if (c_.bus) {
    userDataSubscription_ = c_.bus->on<UserDataChangedEvent>([this](const UserDataChangedEvent& e) {
      UserModel user(e.user);
      // The lambda owns a copy of the user, as the event reference need not outlive the callback.
      // Binding the timer to delayContext_ drops a pending update when the bloc is destroyed;
      // after a mere close() it still fires, hence the isClosed() check.
      QTimer::singleShot(c_.userDataDelay, &delayContext_, [this, user = std::move(user)]() mutable {
        if (!isClosed()) add(UserDataUpdated{std::move(user)});
      });
    });
  }
  if (c_.watchSessionEnd) sessionEndSubscription_ = c_.watchSessionEnd([this] { onBackendSessionEnded(); });
}

AuthBloc::~AuthBloc() { stopSessionWatch(); }

void AuthBloc::close() {
  // The sources are shut off before the base class closes, so that they don't add events to a
  // closed bloc.
  userDataSubscription_.reset();
  sessionEndSubscription_.reset();
  stopSessionWatch();
  Bloc::close();
}

QCoro::Task<> AuthBloc::onEvent(AuthEvent event) {
  // The handlers take references to the event and its content and use them across their own waits.
  // That holds because the event lives in this coroutine's frame, which stays until the awaited
  // handler is done.
  co_await std::visit([&](const auto& e) { return handle(event, e); }, event);
}

void AuthBloc::emitState(AuthState next) {
  if (!isClosed()) emit(std::move(next));
}

// --- start-up check ---

QCoro::Task<> AuthBloc::checkAuthStatus() {
  if (std::holds_alternative<AuthLoading>(state()) || isClosed()) co_return;
  // Holds a shared owner across the waits below, so the bloc isn't destroyed in the middle of the
  // check.
  auto keepAlive = weak_from_this().lock();
  emitState(AuthLoading{});
  std::string error;
  try {
    co_await runStartupCheck();
    co_return;
  } catch (const std::exception& e) {
    error = e.what();
  }
  consoleLine("❌ Error in checkAuthStatus: " + error);
  emitState(AuthUnauthenticated{});
}

namespace {
// Turns a failed store read into an exception, which checkAuthStatus catches and answers with
// AuthUnauthenticated.
template <class T>
T valueOr(Result<T> r, const char* what) {
  if (!r.ok()) throw std::runtime_error(std::string(what) + ": " + r.failure().message);
  return std::move(r).value();
}
}  // namespace

// Goes from the grace period to the access token, the stored user and at last getCurrentUser, and
// stops at the first step that settles the state. A failed grace check is only logged and the
// start goes on, whereas a missing token clears the stored session.
QCoro::Task<> AuthBloc::runStartupCheck() {
  const auto expired = co_await c_.checkGracePeriod();
  if (!expired.ok()) consoleLine("⚠️ Startup: Grace period check failed: " + expired.failure().message);
  if (expired.ok() && expired.value()) {
    consoleLine("❌ Startup: Grace period exceeded");
    (void)co_await c_.endSession();
    emitState(AuthSessionExpired{"Your session expired while inactive. Please log in again."});
    co_return;
  }
  if (!valueOr(co_await c_.store->getAccessToken(), "Reading the access token")) {
    (void)co_await c_.store->clearSession();
    emitState(AuthUnauthenticated{});
    co_return;
  }
  if (const auto stored = valueOr(co_await c_.store->getUserData(), "Reading the stored user")) {
    auto user = UserModel::parse(*stored);
    if (user.ok()) {
      const auto done = co_await c_.completeLogin(user.value());
      if (!done.ok()) {
        emitState(AuthError{done.failure().message});
        co_return;
      }
      startSessionWatch();
      emitState(AuthSuccess(std::move(user).value()));
      // Checked after AuthSuccess is out, so the user doesn't wait for a refresh. A failed read
      // counts like an expired token: both queue the refresh.
      const auto valid = co_await c_.store->isAccessTokenValid();
      if (!valid.ok() || !valid.value()) {
        consoleLine("ℹ️ Startup: Access token expired, scheduling refresh...");
        if (!isClosed()) add(SessionRefreshRequested{});
      }
      co_return;
    }
    consoleLine("❌ Error parsing stored user data: " + user.failure().message);
  }
  // Reached when no user is stored or the stored text can't be parsed.
  const auto current = co_await c_.getCurrentUser();
  if (!current.ok()) {
    (void)co_await c_.store->clearSession();
    // A block found while loading the user is shown as such, not as a plain sign-out.
    if (current.failure().kind == FailureKind::accountBlocked) {
      emitState(AuthBlocked{current.failure().message});
    } else {
      emitState(AuthUnauthenticated{});
    }
    co_return;
  }
  if (!current.value()) {
    emitState(AuthUnauthenticated{});
    co_return;
  }
  const UserModel user = *current.value();
  (void)co_await c_.store->saveUserData(user.toJsonText());
  const auto done = co_await c_.completeLogin(user);
  if (!done.ok()) {
    emitState(AuthError{done.failure().message});
    co_return;
  }
  startSessionWatch();
  emitState(AuthSuccess(user));
}

// --- session events ---

QCoro::Task<bool> AuthBloc::completeSession(const AuthEvent& ev, UserModel user) {
  const auto done = co_await c_.completeLogin(user);
  if (!done.ok()) {
    if (!isClosed()) emitFor(ev, AuthError{done.failure().message});
    co_return false;
  }
  // Without this check a bloc closed during the wait would start the watch again after close() had
  // stopped it.
  if (isClosed()) co_return false;
  startSessionWatch();
  emitFor(ev, AuthSuccess(std::move(user)));
  co_return true;
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const LoginRequested& e) {
  emitFor(ev, AuthLoading{});
  const auto result = co_await c_.login(e.email, e.password);
  if (isClosed()) co_return;
  if (!result.ok()) {
    const Failure& f = result.failure();
    if (f.kind == FailureKind::emailNotConfirmed) {
      emitFor(ev, AuthEmailNotVerified{f.email});
    } else {
      emitFor(ev, AuthError{f.message});
    }
    co_return;
  }
  // An ok answer without a user id counts as a failed login, and it is refused before credentials
  // or a refresh time are stored.
  if (result.value().user.userId.empty()) {
    emitFor(ev, AuthError{"Login failed: No user data returned."});
    co_return;
  }
  if (e.rememberMe) {
    // Failing to remember the login is logged as a warning and doesn't stop the sign-in.
    const auto saved = co_await c_.store->saveRememberedCredentials(e.email, e.password);
    if (saved.ok()) {
      consoleLine("Credentials saved for remember me functionality.");
    } else {
      appLog("Could not remember the login: " + saved.failure().message, LogLevel::warning);
    }
  } else {
    (void)co_await c_.store->clearRememberedCredentials();
  }
  const UserModel user = result.value().user;
  c_.session->setUser(user);
  (void)co_await c_.store->saveLastRefreshTime(c_.clock->nowUtc());
  // Sent only when AuthSuccess was emitted; a failed setup or a bloc closed meanwhile leaves it
  // out.
  if (co_await completeSession(ev, user)) c_.userChange->send();
}

// The results of logout and endSession are not looked at, so a backend call that answers with a
// failure still leaves the user signed out here. With AuthLoading set first, a session end
// signalled by the backend client during the logout is ignored by onBackendSessionEnded.
QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const LogoutRequested& e) {
  emitFor(ev, AuthLoading{});
  stopSessionWatch();
  c_.bus->publishNew<UserLoggedOutEvent>(c_.clock->now());
  (void)co_await c_.logout();
  consoleLine("Remote logout successful");
  c_.userChange->send();
  (void)co_await c_.endSession();
  if (isClosed()) co_return;
  if (e.isBlocked) {
    emitFor(ev, AuthBlocked{e.reason.value_or("Your account has been suspended.")});
  } else {
    emitFor(ev, AuthUnauthenticated{});
  }
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const CurrentUserReloadRequested&) {
  emitFor(ev, AuthLoading{});
  const auto current = co_await c_.getCurrentUser();
  if (isClosed()) co_return;
  if (!current.ok()) {
    if (current.failure().kind == FailureKind::accountBlocked) {
      emitFor(ev, AuthBlocked{current.failure().message});
    } else {
      emitFor(ev, AuthError{current.failure().message});
    }
    co_return;
  }
  if (!current.value()) {
    emitFor(ev, AuthUnauthenticated{});
    co_return;
  }
  co_await completeSession(ev, *current.value());
}

QCoro::Task<> AuthBloc::endExpiredSession(const AuthEvent& ev, std::string message) {
  // Raised while endSession runs, so that onBackendSessionEnded drops a signal arriving in the
  // meantime and the session isn't ended twice.
  ending_ = true;
  (void)co_await c_.endSession();
  ending_ = false;
  if (!isClosed()) emitFor(ev, AuthSessionExpired{std::move(message)});
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const SessionRefreshRequested&) {
  consoleLine("🔄 Background session refresh requested");
  const auto result = co_await c_.refreshSession();
  if (isClosed()) co_return;
  // Signed out (or signing out) meanwhile: a late answer must neither sign the user in again nor
  // turn the sign-out into an expiry; only a block still counts.
  if (!inSuccess() && !(!result.ok() && result.failure().kind == FailureKind::accountBlocked)) co_return;
  if (result.ok()) {
    if (result.value().user.userId.empty()) {
      consoleLine("⚠️ Refresh returned null");
      // An answer without a user is not taken as a refusal: the session stays, and a grace period
      // check is queued.
      add(PeriodicSessionCheck{});
      co_return;
    }
    consoleLine("✅ Refresh successful - updating session");
    // Resets the wait too, so the next failure starts again at one minute.
    clearRefreshRetry();
    const UserModel user = result.value().user;
    c_.session->setUser(user);
    (void)co_await c_.store->saveUserData(user.toJsonText());
    (void)co_await c_.store->saveLastRefreshTime(c_.clock->nowUtc());
    // The two saves above are waits of their own, so the earlier check no longer covers the emit.
    if (isClosed()) co_return;
    emitFor(ev, AuthSuccess(user));
    c_.bus->publishNew<SessionRefreshedEvent>(c_.clock->now());
    co_return;
  }
  const Failure f = result.failure();
  consoleLine("Background refresh failed: " + f.message);
  if (f.kind == FailureKind::accountBlocked) {
    // The backend says blocked: end the session the way the realtime block does.
    add(LogoutRequested{true, f.message});
    co_return;
  }
  if (f.kind == FailureKind::sessionExpired) {
    // A reachable backend refused the session: no grace period keeps it.
    consoleLine("❌ Server rejected refresh token. Ending the session.");
    stopSessionWatch();  // a dead session's channel would only be refused again and again
    co_await endExpiredSession(ev, "Your session has expired. Please log in again.");
    co_return;
  }
  consoleLine("⚠️ Refresh failed (" + std::string(f.kindName()) + "). Checking grace period...");
  // Nothing refused the session: it stays while the grace period lasts, and the refresh is tried again.
  scheduleRefreshRetry();
  const auto exhausted = co_await c_.checkGracePeriod();
  if (isClosed()) co_return;
  if (!exhausted.ok()) {
    consoleLine("⚠️ Grace period check error: " + exhausted.failure().message);
    consoleLine("ℹ️ Grace check failed but keeping user logged in (non-auth error)");
    co_return;
  }
  if (!exhausted.value()) {
    consoleLine("✅ Within grace period. User stays logged in despite refresh failure.");
    co_return;
  }
  consoleLine("❌ Grace period exceeded. Forcing logout.");
  // Built before the wait: g++ 12 mishandles temporaries of a conditional inside a co_await.
  std::string message = f.kind == FailureKind::network ? "Your session expired while offline. Please log in again."
                                                       : "Your session has expired. Please log in again.";
  co_await endExpiredSession(ev, std::move(message));
}

// An exhausted grace period doesn't end the session here. It queues a refresh, which may still
// succeed; if that fails without a refusal, its handler checks the grace period again and ends the
// session.
QCoro::Task<> AuthBloc::handle(const AuthEvent&, const PeriodicSessionCheck&) {
  const auto exhausted = co_await c_.checkGracePeriod();
  if (isClosed()) co_return;
  if (!exhausted.ok()) {
    consoleLine("⚠️ Periodic check failed: " + exhausted.failure().message);
  } else if (exhausted.value()) {
    consoleLine("⏰ Grace period expired in background, triggering refresh");
    add(SessionRefreshRequested{});
  }
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const SessionExpiredWhileInactive&) {
  co_await endExpiredSession(ev, "Your session expired while the app was inactive. Please log in again.");
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const UserDataUpdated& e) {
  // Points into the current state, so it is used only before the first wait; after that the state
  // may have been replaced.
  const auto* current = std::get_if<AuthSuccess>(&state());
  if (!current) co_return;
  // The update arrives after a delay, and by then another user may have signed in.
  if (current->userId != e.user.userId) {
    consoleLine("AuthBloc: Ignored user data of another user");
    co_return;
  }
  if (e.user.isBlocked) {
    // A record that says blocked never refreshes a running session: it ends it.
    add(LogoutRequested{true, e.user.blockedReason});
    co_return;
  }
  (void)co_await c_.store->saveUserData(e.user.toJsonText());
  // Asked anew after the save: a sign-out during it must not be undone by emitting AuthSuccess.
  if (isClosed() || !inSuccess()) co_return;
  consoleLine("AuthBloc: User data updated locally and emitted new AuthSuccess state");
  emitFor(ev, AuthSuccess(e.user));
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const AuthStateResetRequested&) {
  emitFor(ev, AuthInitial{});
  co_return;
}

// Leaves the state as it is unless both an address and a password are found; store failures are
// only logged. The clear request below does show its failure, as AuthError.
QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const RememberedCredentialsRequested&) {
  const auto has = co_await c_.store->hasRememberedCredentials();
  if (!has.ok()) {
    consoleLine("Error loading remembered credentials: " + has.failure().message);
    co_return;
  }
  if (!has.value()) co_return;
  const auto creds = co_await c_.store->getRememberedCredentials();
  if (!creds.ok()) {
    consoleLine("Error loading remembered credentials: " + creds.failure().message);
    co_return;
  }
  if (creds.value().email && creds.value().password && !isClosed()) {
    emitFor(ev, RememberedCredentialsLoaded{*creds.value().email, *creds.value().password});
  }
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const RememberedCredentialsClearRequested&) {
  const auto cleared = co_await c_.store->clearRememberedCredentials();
  if (isClosed()) co_return;
  if (!cleared.ok()) {
    consoleLine("Error clearing remembered credentials: " + cleared.failure().message);
    emitFor(ev, AuthError{"Failed to clear remembered credentials"});
    co_return;
  }
  emitFor(ev, RememberedCredentialsCleared{});
  consoleLine("Remembered credentials cleared successfully");
}

// --- session watch ---

void AuthBloc::startSessionWatch() {
  // Stopping first keeps a repeated start from leaving an old row subscription or a waiting retry
  // behind. The 12 hours then count from this moment.
  stopSessionWatch();
  lastRefreshMark_ = c_.clock->nowUtc();
  sessionTimer_.start();
  // The row watch takes its id from the session, so completeLogin must have set the user before.
  // Without a realtime service or a user, only the timer runs.
  if (c_.realtime && c_.session->user()) {
    userRowSubscription_ =
        c_.realtime->start(c_.session->user()->userId).subscribe([this](const UserModel& row) { onUserRowUpdate(row); });
  }
}

// Runs again from the destructor after close(), so each step has to cope with having nothing left
// to stop.
void AuthBloc::stopSessionWatch() {
  clearRefreshRetry();
  sessionTimer_.stop();
  userRowSubscription_.reset();
  if (c_.realtime) c_.realtime->stop();
}

void AuthBloc::onSessionTick() {
  if (!inSuccess() || isClosed()) return;
  add(PeriodicSessionCheck{});
  const DateTime now = c_.clock->nowUtc();
  // A retry waits for the first tick at or after its due time: one due at 10:01:30 is passed over
  // by a tick at 10:01:00 and sent by the one at 10:02:00.
  const bool retryDue = refreshRetryAt_ && now.difference(*refreshRetryAt_) >= std::chrono::microseconds(0);
  if (retryDue || now.difference(lastRefreshMark_) >= std::chrono::microseconds(kRefreshEvery)) {
    // Only the due time is cleared. The delay stays, so another failure doubles it. The mark moves
    // for a retry as well, which makes the 12 hours count from the last refresh requested here.
    refreshRetryAt_.reset();
    lastRefreshMark_ = now;
    add(SessionRefreshRequested{});
  }
}

void AuthBloc::scheduleRefreshRetry() {
  // A delay of 0 stands for no failure so far. Repeated failures give waits of 1, 2, 4, 8, 16 and
  // 32 minutes, and then 32 each time, as min(64, 32) caps the doubling.
  refreshRetryDelay_ = refreshRetryDelay_.count() == 0 ? kRefreshRetryFirst
                                                       : std::min(refreshRetryDelay_ * 2, kRefreshRetryLongest);
  refreshRetryAt_ = c_.clock->nowUtc().add(refreshRetryDelay_);
  consoleLine("🔁 Session refresh retried in " + std::to_string(refreshRetryDelay_.count()) + " min");
}

void AuthBloc::clearRefreshRetry() {
  refreshRetryAt_.reset();
  refreshRetryDelay_ = std::chrono::minutes(0);
}

void AuthBloc::onBackendSessionEnded() {
  // Outside AuthSuccess the end is this bloc's own doing (sign-out, a refusal it handles) or nobody's.
  if (!inSuccess() || isClosed() || ending_) return;
  (void)endRefusedSession();
}

QCoro::Task<> AuthBloc::endRefusedSession() {
  // The caller drops the returned task and nobody awaits it, so the coroutine itself has to keep
  // the bloc alive until it ends.
  auto keepAlive = weak_from_this().lock();
  consoleLine("❌ The backend refused the session. Ending the session.");
  stopSessionWatch();
  // The state remains AuthSuccess during the wait, so without this flag a second signal from the
  // backend would start the same ending again.
  ending_ = true;
  (void)co_await c_.endSession();
  ending_ = false;
  if (!inSuccess()) co_return;  // signed out or ended meanwhile
  emitState(AuthSessionExpired{"Your session has expired. Please log in again."});
}

// Acts on a block alone; other changes of the user's data come in through the UserDataChangedEvent
// subscription. Going through LogoutRequested gives this block the same ending as one found by a
// refresh.
void AuthBloc::onUserRowUpdate(const UserModel& user) {
  if (!user.isBlocked || isClosed()) return;
  consoleLine("REALTIME: User has been blocked by an admin. Forcing logout.");
  add(LogoutRequested{true, user.blockedReason});
}

}  // namespace tenvora
