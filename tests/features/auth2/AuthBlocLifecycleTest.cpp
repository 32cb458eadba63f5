/*
 * Drives an auth bloc with scripted use-case results and a movable clock, then checks what it
 * emits, stores and calls. Each test sets the results and flags, sends an event or runs the
 * startup check, and reads the new states with take(), which hands each one out once, so a later
 * take() starts from there. signIn() leaves no states or recorded calls behind, so the lists that
 * follow hold just the step under test. The tests cover startup, login, logout, refresh, the
 * periodic tick, pushed user records and closing.
 */
#include "tests/features/auth/AuthTestSupport.h"
#include "tests/features/auth2/AuthBlocFixture.h"

namespace tenvora::test {
namespace {

namespace keys = session_keys;
using States = std::vector<AuthState>;

// No token is stored here, so a token check made first would end in AuthUnauthenticated. Getting
// AuthSessionExpired shows that the grace period is decided before the token is looked at.
TEST_F(AuthBlocTest, StartupWithAnExhaustedGracePeriodExpiresEvenWithoutAToken) {
  graceExhausted = true;
  runTask(makeBloc().checkAuthStatus());
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSessionExpired{"Your session expired while inactive. Please log in again."}}));
  EXPECT_EQ(endSessions, 1);
  EXPECT_FALSE(bloc->sessionWatchRunning());
}

TEST_F(AuthBlocTest, StartupWithoutATokenIsSignedOut) {
  // A user record left without a token must not sign anyone in. It is removed, and no profile load
  // is tried.
  put(keys::userData, userNamed("u1").toJsonText());
  runTask(makeBloc().checkAuthStatus());
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthUnauthenticated{}}));
  EXPECT_FALSE(get(keys::userData));  // the store is cleared
  EXPECT_EQ(count("currentUser"), 0u);
}

TEST_F(AuthBlocTest, StartupWithAStoredUserSucceedsAtOnceAndRefreshesAnExpiringToken) {
  const UserModel user = userNamed("u1");
  // Ten seconds of remaining life count as expiring and cause a refresh. The next test gives the
  // token an hour, and there none is made.
  put(keys::accessToken, tokenExpiringAt(clock->now().add(std::chrono::seconds(10))));
  put(keys::userData, user.toJsonText());
  // The refresh answers with an equal user, so its success adds no second AuthSuccess to the list.
  // A changed user would show up, as in RefreshSuccessUpdatesTheSession.
  refreshResult = AuthSessionData{user};
  runTask(makeBloc().checkAuthStatus());
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSuccess(user)}));
  EXPECT_EQ(count("refresh"), 1u);
  EXPECT_EQ(count("currentUser"), 0u);
  EXPECT_TRUE(bloc->sessionWatchRunning());
  // One entry means that the refresh which follows the stored user's success does not start the
  // row watch a second time.
  EXPECT_EQ(realtime->started, std::vector<std::string>{"u1"});
  EXPECT_EQ(session->user(), user);
}

TEST_F(AuthBlocTest, StartupWithAValidTokenDoesNotRefresh) {
  put(keys::accessToken, tokenExpiringAt(clock->now().add(std::chrono::hours(1))));
  put(keys::userData, userNamed("u1").toJsonText());
  runTask(makeBloc().checkAuthStatus());
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSuccess(userNamed("u1"))}));
  EXPECT_EQ(count("refresh"), 0u);
}

TEST_F(AuthBlocTest, StartupLoadsTheCurrentUserWhenNoneIsStored) {
  put(keys::accessToken, tokenExpiringAt(clock->now().add(std::chrono::hours(1))));
  // A record that does not parse is treated like a missing one, so the user is loaded and the
  // unreadable text is overwritten with the loaded record.
  put(keys::userData, "{broken");
  currentUserResult = std::optional<UserModel>(userNamed("u2"));
  runTask(makeBloc().checkAuthStatus());
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSuccess(userNamed("u2"))}));
  EXPECT_EQ(UserModel::parse(*get(keys::userData)).value(), userNamed("u2"));

  // A failed load signs out and clears the store.
  currentUserResult = Failure::network("No internet connection. Could not load profile.");
  // The first check stored u2. Unless that record goes, the second check would succeed from the
  // store and never reach the failing load.
  ASSERT_TRUE(runTask(secure->remove(keys::userData)).ok());
  bloc->add(AuthStateResetRequested{});
  runTask(bloc->checkAuthStatus());
  EXPECT_EQ(take(), (States{AuthInitial{}, AuthLoading{}, AuthUnauthenticated{}}));
  EXPECT_FALSE(get(keys::accessToken));
}

TEST_F(AuthBlocTest, StartupFailingGraceCheckCountsAsNotExpired) {
  // When the grace check itself fails, startup carries on to the token check. With no token that
  // gives the plain signed-out state, not an expiry.
  graceExhausted = Failure::cache("no cache");
  runTask(makeBloc().checkAuthStatus());
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthUnauthenticated{}}));
}

TEST_F(AuthBlocTest, LoginWithRememberMeKeepsTheCredentialsAndStartsTheWatch) {
  makeBloc();
  loginResult = AuthSessionData{userNamed("u1")};
  bloc->add(LoginRequested{"a@example.com", "secret1", true});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSuccess(userNamed("u1"))}));
  EXPECT_EQ(get(keys::rememberedEmail), "a@example.com");
  EXPECT_EQ(get(keys::rememberedPassword), "secret1");
  // A login stamps the refresh time as well as a refresh does.
  EXPECT_EQ(get(keys::lastRefreshTime), clock->nowUtc().toIso8601());
  EXPECT_EQ(session->user(), userNamed("u1"));
  EXPECT_TRUE(bloc->sessionWatchRunning());
  EXPECT_EQ(bloc->sessionTickInterval(), std::chrono::seconds(60));
  EXPECT_EQ(userChanges, 1);
}

TEST_F(AuthBlocTest, LoginWithoutRememberMeForgetsEarlierCredentials) {
  // Old credentials have to be in the store first, otherwise their absence at the end would prove
  // nothing.
  put(keys::rememberedEmail, "old@example.com");
  put(keys::rememberedPassword, "old");
  makeBloc();
  loginResult = AuthSessionData{userNamed("u1")};
  bloc->add(LoginRequested{"a@example.com", "pw", false});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSuccess(userNamed("u1"))}));
  EXPECT_FALSE(get(keys::rememberedEmail));
  EXPECT_FALSE(get(keys::rememberedPassword));
}

TEST_F(AuthBlocTest, RefusedLoginsBecomeTheirStates) {
  makeBloc();
  loginResult = Failure::emailNotConfirmed("given@example.com", "Email not confirmed");
  // Remember-me is on for both refused logins, so the missing email below shows that credentials
  // are kept only once a login has succeeded.
  bloc->add(LoginRequested{"given@example.com", "pw", true});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthEmailNotVerified{"given@example.com"}}));
  // The failure's message reaches AuthError unchanged, including its "Exception: " prefix.
  loginResult = Failure::server("Exception: Invalid email or password. Please try again.");
  bloc->add(LoginRequested{"given@example.com", "pw", true});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthError{"Exception: Invalid email or password. Please try again."}}));
  EXPECT_FALSE(get(keys::rememberedEmail));  // nothing is remembered for a refused login
  EXPECT_FALSE(bloc->sessionWatchRunning());
  EXPECT_EQ(userChanges, 0);
}

TEST_F(AuthBlocTest, LogoutEndsTheSessionAndStopsTheWatch) {
  makeBloc();
  signIn(userNamed("u1"));
  // Events from the sign-in have to arrive before the counter is set to zero, or they would be
  // counted as part of the logout.
  drainEvents();
  userChanges = 0;
  bloc->add(LogoutRequested{false, std::nullopt});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthUnauthenticated{}}));
  EXPECT_EQ(loggedOutEvents, 2);  // the bloc's own and the end of the session's
  EXPECT_EQ(userChanges, 1);
  EXPECT_FALSE(session->user());
  EXPECT_FALSE(bloc->sessionWatchRunning());
  // Only a lower bound is checked, because stopping the watch more than once is allowed.
  EXPECT_GE(realtime->stops, 1);
  EXPECT_FALSE(realtime->rows);
}

TEST_F(AuthBlocTest, LogoutWithABlockShowsTheReason) {
  makeBloc();
  signIn(userNamed("u1"));
  // The first field marks the logout as a block. Without a reason the state carries the default
  // suspension text; a given reason is shown as it stands.
  bloc->add(LogoutRequested{true, std::nullopt});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthBlocked{"Your account has been suspended."}}));
  signIn(userNamed("u1"));
  bloc->add(LogoutRequested{true, std::string("Unpaid rent & fees")});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthBlocked{"Unpaid rent & fees"}}));
}

TEST_F(AuthBlocTest, RefreshSuccessUpdatesTheSession) {
  makeBloc();
  signIn(userNamed("u1"));
  // Moving the clock gives the refresh a time of its own, so a stamp left from the sign-in cannot
  // satisfy the lastRefreshTime check.
  clock->advance(std::chrono::hours(2));
  refreshResult = AuthSessionData{userNamed("u1", "Almaz")};
  bloc->add(SessionRefreshRequested{});
  // A refresh emits no AuthLoading, so a signed-in user sees just the updated success.
  EXPECT_EQ(take(), (States{AuthSuccess(userNamed("u1", "Almaz"))}));
  EXPECT_EQ(session->user()->firstName, "Almaz");
  EXPECT_EQ(UserModel::parse(*get(keys::userData)).value().firstName, "Almaz");
  EXPECT_EQ(get(keys::lastRefreshTime), clock->nowUtc().toIso8601());
  EXPECT_EQ(refreshedEvents, 1);
}

TEST_F(AuthBlocTest, ARefreshEndingAfterALogoutDoesNotSignInAgain) {
  makeBloc();
  signIn(userNamed("u1"));
  refreshResult = AuthSessionData{userNamed("u1", "Almaz")};
  // Holds the refresh inside its use case so that the logout overtakes it. The late success must
  // then be dropped entirely: no state, no session user, no stored record and no refreshed event.
  suspendRefresh = true;
  bloc->add(SessionRefreshRequested{});
  bloc->add(LogoutRequested{false, std::nullopt});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthUnauthenticated{}}));
  EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(bloc->state()));
  EXPECT_FALSE(session->user());
  EXPECT_FALSE(get(keys::userData));
  EXPECT_EQ(refreshedEvents, 0);

  signIn(userNamed("u1"));
  // The same overlap with a refusal: the late answer must not turn a finished logout into
  // AuthSessionExpired.
  refreshResult = Failure::sessionExpired("Auth session missing!");
  bloc->add(SessionRefreshRequested{});
  bloc->add(LogoutRequested{false, std::nullopt});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthUnauthenticated{}}));
}

TEST_F(AuthBlocTest, RefreshFailureWithinTheGracePeriodKeepsTheUser) {
  makeBloc();
  signIn(userNamed("u1"));
  // Network, server and storage failures are treated alike: each asks the grace check once and
  // changes nothing. The clock stands still between the passes, so the count of three also shows
  // that an explicit refresh request is not held back by an earlier failure.
  for (const Failure& f : {Failure::network("No internet connection. Could not refresh session."),
                           Failure::server("Failed to refresh session: 503"), Failure::cache("Local storage")}) {
    refreshResult = f;
    bloc->add(SessionRefreshRequested{});
    EXPECT_EQ(take(), States{}) << f.message;
    EXPECT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));
  }
  EXPECT_EQ(count("grace"), 3u);
  EXPECT_EQ(endSessions, 0);
  EXPECT_TRUE(session->user());
}

TEST_F(AuthBlocTest, RefreshFailureAfterTheGracePeriodEndsTheSession) {
  makeBloc();
  signIn(userNamed("u1"));
  // With the grace period used up, the kind of failure picks the text: a network failure says the
  // session expired while offline, a server failure gives the general message.
  graceExhausted = true;
  refreshResult = Failure::network("No internet connection. Could not refresh session.");
  bloc->add(SessionRefreshRequested{});
  EXPECT_EQ(take(), (States{AuthSessionExpired{"Your session expired while offline. Please log in again."}}));
  EXPECT_FALSE(session->user());

  signIn(userNamed("u1"));
  refreshResult = Failure::server("Failed to refresh session: 503");
  bloc->add(SessionRefreshRequested{});
  EXPECT_EQ(take(), (States{AuthSessionExpired{"Your session has expired. Please log in again."}}));
}

TEST_F(AuthBlocTest, RefreshRefusedByTheBackendEndsTheSessionAtOnce) {
  makeBloc();
  signIn(userNamed("u1"));
  // A refusal is final, so the grace check is not asked. The state shows the plain message without
  // the detail in brackets.
  refreshResult = Failure::sessionExpired("Your session has expired. Please log in again. (Invalid Refresh Token)");
  bloc->add(SessionRefreshRequested{});
  EXPECT_EQ(take(), (States{AuthSessionExpired{"Your session has expired. Please log in again."}}));
  EXPECT_EQ(count("grace"), 0u);
  EXPECT_FALSE(session->user());
}

TEST_F(AuthBlocTest, RefreshOfABlockedUserEndsInTheBlockedState) {
  makeBloc();
  signIn(userNamed("u1"));
  // A block found by a refresh gives the same loading and blocked states as a logout with a block,
  // with the reason taken from the failure.
  refreshResult = Failure::accountBlocked("Unpaid rent");
  bloc->add(SessionRefreshRequested{});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthBlocked{"Unpaid rent"}}));
  EXPECT_FALSE(bloc->sessionWatchRunning());
}

TEST_F(AuthBlocTest, TheTickChecksTheGracePeriodAndRefreshesEveryTwelveHours) {
  makeBloc();
  signIn(userNamed("u1"));
  refreshResult = AuthSessionData{userNamed("u1")};

  // Right after the sign-in a tick only checks the grace period, since no refresh is due yet.
  bloc->onSessionTick();
  drainEvents();
  EXPECT_EQ(calls, (std::vector<std::string>{"grace"}));

  // 11:59:59 after the sign-in is still too early. One second later the limit is reached exactly,
  // and that already counts as due.
  clock->advance(std::chrono::hours(12) - std::chrono::seconds(1));
  bloc->onSessionTick();
  drainEvents();
  EXPECT_EQ(count("refresh"), 0u);

  clock->advance(std::chrono::seconds(1));
  bloc->onSessionTick();
  drainEvents();
  EXPECT_EQ(count("refresh"), 1u);

  // This is 12 h 1 min after the sign-in but only 60 s after the refresh, so the interval runs
  // from the last refresh. Four ticks make four grace checks, and the successful refresh adds
  // none.
  clock->advance(std::chrono::seconds(60));
  bloc->onSessionTick();
  drainEvents();
  EXPECT_EQ(count("refresh"), 1u);  // the next one is 12 hours after this one
  EXPECT_EQ(count("grace"), 4u);
}

TEST_F(AuthBlocTest, AnExhaustedGracePeriodAtATickOnlyAsksForARefresh) {
  makeBloc();
  signIn(userNamed("u1"));
  // The tick does not end the session by itself. It asks for a refresh at once, without waiting
  // for the 12 hours, and leaves the outcome to that refresh: success keeps the user, while a
  // failure would go through the grace check and expire the session.
  graceExhausted = true;
  refreshResult = AuthSessionData{userNamed("u1")};
  bloc->onSessionTick();
  EXPECT_EQ(take(), (States{}));  // the refresh succeeded: the state is the same success
  EXPECT_EQ(count("refresh"), 1u);
  EXPECT_TRUE(session->user());
}

TEST_F(AuthBlocTest, TicksOutsideSuccessDoNothing) {
  makeBloc();
  // Thirteen hours is past the refresh interval, so only the bloc's state can be what keeps the
  // tick quiet.
  clock->advance(std::chrono::hours(13));
  bloc->onSessionTick();
  bloc->add(AuthStateResetRequested{});
  signIn(userNamed("u1"));
  // The refused login moves the signed-in bloc out of success, and the second tick then makes
  // neither a grace check nor a refresh.
  loginResult = Failure::server("x");
  bloc->add(LoginRequested{"a@example.com", "pw", false});
  take();
  clock->advance(std::chrono::hours(13));
  bloc->onSessionTick();
  drainEvents();
  EXPECT_EQ(calls, (std::vector<std::string>{"login a@example.com"}));
}

TEST_F(AuthBlocTest, UserDataChangesApplyOnlyInSuccess) {
  makeBloc();
  // The refused login leaves the bloc in AuthError, where a changed record must be neither emitted
  // nor stored.
  loginResult = Failure::server("x");
  bloc->add(LoginRequested{"a@example.com", "pw", false});
  take();
  bus->publishNew<UserDataChangedEvent>(userNamed("u1", "Changed"), clock->now());
  EXPECT_EQ(take(), States{});
  EXPECT_FALSE(get(keys::userData));

  signIn(userNamed("u1"));
  bus->publishNew<UserDataChangedEvent>(userNamed("u1", "Changed"), clock->now());
  EXPECT_EQ(take(), (States{AuthSuccess(userNamed("u1", "Changed"))}));
  EXPECT_EQ(UserModel::parse(*get(keys::userData)).value().firstName, "Changed");
  EXPECT_EQ(session->user()->firstName, "Abebe");  // the session keeps its user until the next login

  // Another account's record never replaces the signed-in user's.
  bus->publishNew<UserDataChangedEvent>(userNamed("u9", "Other"), clock->now());
  EXPECT_EQ(take(), States{});
}

TEST_F(AuthBlocTest, AChangedRecordThatSaysBlockedEndsTheSession) {
  makeBloc();
  signIn(userNamed("u1"));
  // A blocked record is handled as a block, not as an update, so no AuthSuccess carrying the
  // blocked user is emitted first.
  UserModel blocked = userNamed("u1");
  blocked.isBlocked = true;
  blocked.blockedReason = "Unpaid";
  bus->publishNew<UserDataChangedEvent>(blocked, clock->now());
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthBlocked{"Unpaid"}}));
}

TEST_F(AuthBlocTest, ARealtimeBlockLogsOut) {
  makeBloc();
  signIn(userNamed("u1"));
  ASSERT_TRUE(realtime->rows);
  // A row that is not blocked emits nothing, even with a new name. This path reacts to the block,
  // while name changes come in through UserDataChangedEvent.
  realtime->rows->publish(userNamed("u1", "Renamed"));
  EXPECT_EQ(take(), States{});
  UserModel blocked = userNamed("u1");
  blocked.isBlocked = true;
  realtime->rows->publish(blocked);
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthBlocked{"Your account has been suspended."}}));
}

TEST_F(AuthBlocTest, NothingIsEmittedAfterClose) {
  // The delay keeps the changed record waiting for 20 ms, so that close() falls in between.
  c.userDataDelay = std::chrono::milliseconds(20);
  makeBloc();
  signIn(userNamed("u1"));
  bus->publishNew<UserDataChangedEvent>(userNamed("u1", "Late"), clock->now());
  drainEvents();  // the event has arrived; its delay runs
  suspendLogin = true;
  loginResult = AuthSessionData{userNamed("u1", "Late")};
  bloc->add(LoginRequested{"a@example.com", "pw", false});  // waits inside the login
  bloc->close();
  // Twice the delay, so a record still waiting would have come out by now. The one state left is
  // the AuthLoading that the login emitted before the close.
  QTest::qWait(40);
  EXPECT_EQ(take(), (States{AuthLoading{}}));
  EXPECT_FALSE(bloc->sessionWatchRunning());
  // Direct calls after the close must have no effect either.
  bloc->onSessionTick();
  bloc->onUserRowUpdate(userNamed("u1"));
  EXPECT_EQ(take(), States{});
}

TEST_F(AuthBlocTest, RememberedCredentials) {
  makeBloc();
  // With nothing stored the request is answered by silence, not by an empty or failed state.
  bloc->add(RememberedCredentialsRequested{});
  EXPECT_EQ(take(), States{});
  put(keys::rememberedEmail, "a@example.com");
  put(keys::rememberedPassword, "pw");
  bloc->add(RememberedCredentialsRequested{});
  EXPECT_EQ(take(), (States{RememberedCredentialsLoaded{"a@example.com", "pw"}}));
  bloc->add(RememberedCredentialsClearRequested{});
  EXPECT_EQ(take(), (States{RememberedCredentialsCleared{}}));
  EXPECT_FALSE(get(keys::rememberedPassword));
  // A store failure gives a constant text; the store's own message is not passed on.
  secure->setFailure("keychain locked");
  bloc->add(RememberedCredentialsClearRequested{});
  EXPECT_EQ(take(), (States{AuthError{"Failed to clear remembered credentials"}}));
}

TEST_F(AuthBlocTest, ExpiredWhileInactiveUsesTheFixedText) {
  makeBloc();
  signIn(userNamed("u1"));
  // The text carried by the event is ignored.
  bloc->add(SessionExpiredWhileInactive{"anything"});
  EXPECT_EQ(take(), (States{AuthSessionExpired{"Your session expired while the app was inactive. Please log in again."}}));
  EXPECT_FALSE(session->user());
}

TEST_F(AuthBlocTest, CurrentUserReload) {
  makeBloc();
  // A successful answer without a user counts as signed out, not as an error.
  currentUserResult = std::optional<UserModel>{};
  bloc->add(CurrentUserReloadRequested{});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthUnauthenticated{}}));
  currentUserResult = std::optional<UserModel>(userNamed("u3"));
  bloc->add(CurrentUserReloadRequested{});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSuccess(userNamed("u3"))}));
  EXPECT_TRUE(bloc->sessionWatchRunning());
}

}  // namespace
}  // namespace tenvora::test

namespace tenvora::test {
namespace {

TEST_F(AuthBlocTest, TheStartupCheckWaitsOutAnOperationInProgress) {
  makeBloc();
  suspendLogin = true;
  loginResult = AuthSessionData{userNamed("u1")};
  bloc->add(LoginRequested{"a@example.com", "pw", false});  // waits inside the login: AuthLoading
  runTask(bloc->checkAuthStatus());
  // The check waits until the login has settled the state and then leaves it alone: no grace
  // check, and no second AuthLoading.
  EXPECT_EQ(count("grace"), 0u);
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSuccess(userNamed("u1"))}));
}

}  // namespace
}  // namespace tenvora::test
