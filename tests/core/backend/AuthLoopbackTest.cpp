/*
 * Tests sign-in, token refresh and sign-out of the client over HTTP against a backend run by the
 * test harness. Each test starts with a client already signed in as the owner, and makes a second
 * client where another session is needed. Client and backend follow the test's clock, so tokens
 * expire when a test moves it forward, without waiting. Most calls are run to completion one at a
 * time; the last tests start refreshes without waiting, to see how overlapping calls end.
 */
#include "core/backend/rest/RestRequests.h"
#include "tests/core/backend/Loopback.h"

using namespace tenvora;
using namespace tenvora::test;

TEST_F(Loopback, PasswordSignInGivesSessionWithUser) {
  const auto& s = client->currentSession();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->user.id, owner.userId);
  EXPECT_EQ(s->user.email, owner.email);
  EXPECT_TRUE(s->user.emailConfirmedAt.has_value());
  // The clock gives milliseconds and the session seconds. The comparison can be exact, down to the
  // 3600 seconds of lifetime, because the test's clock moves only when told to.
  EXPECT_EQ(s->expiresAt, clock->nowUtc().millisecondsSinceEpoch() / 1000 + 3600);
  auto me = runTask(client->fetchUser());
  ASSERT_TRUE(me.ok());
  EXPECT_EQ(me.value().id, owner.userId);
}

TEST_F(Loopback, SignInRefusalsAreAuthErrorsWithTheBackendMessage) {
  // A client of its own, so that a failed sign-in can be seen to leave no session; the fixture's
  // client already has one.
  auto other = harness->makeClient();
  auto wrong = runTask(other->signInWithPassword(owner.email, "wrong-password"));
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().kind, BackendErrorKind::auth);
  EXPECT_EQ(wrong.error().status, 400);
  EXPECT_EQ(wrong.error().code, "invalid_credentials");
  EXPECT_EQ(wrong.error().message, "Invalid login credentials");
  EXPECT_FALSE(other->currentSession().has_value());

  // With the backend stopped there is no response to read, so the failure must be of the network
  // kind and not be mistaken for wrong credentials.
  harness->backend().stop();
  auto offline = runTask(other->signInWithPassword(owner.email, owner.password));
  ASSERT_FALSE(offline.ok());
  EXPECT_EQ(offline.error().kind, BackendErrorKind::network);
  ASSERT_TRUE(harness->backend().start());
  // The same client succeeds again, which also needs the restarted backend to answer at the same
  // address.
  EXPECT_TRUE(runTask(other->signInWithPassword(owner.email, owner.password)).ok());
}

TEST_F(Loopback, RefreshRotatesTheTokenAndAUsedTokenEndsTheSession) {
  // A copy, since the refresh replaces the current session and the old token is needed below.
  const AuthSession first = *client->currentSession();
  auto refreshed = runTask(client->refreshSession());
  ASSERT_TRUE(refreshed.ok()) << refreshed.error().toString();
  EXPECT_NE(refreshed.value().refreshToken, first.refreshToken);

  auto thief = harness->makeClient();
  auto reuse = runTask(thief->setSessionFromRefreshToken(first.refreshToken));
  ASSERT_FALSE(reuse.ok());
  EXPECT_EQ(reuse.error().code, "refresh_token_already_used");
  // Reuse of a used token ends the whole session.
  auto after = runTask(client->refreshSession());
  ASSERT_FALSE(after.ok());
  EXPECT_TRUE(after.error().isAuth());
  EXPECT_FALSE(client->currentSession().has_value());

  // The failed refresh has removed the session, so this call has no token to send and gets a
  // different message.
  auto missing = runTask(client->refreshSession());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Auth session missing!");
  auto empty = runTask(client->setSessionFromRefreshToken(""));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message, "Refresh token cannot be empty");
}

TEST_F(Loopback, SessionFromRefreshTokenTakesOverTheAccount) {
  const std::string token = client->currentSession()->refreshToken;
  auto other = harness->makeClient();
  auto taken = runTask(other->setSessionFromRefreshToken(token));
  ASSERT_TRUE(taken.ok()) << taken.error().toString();
  EXPECT_EQ(other->currentUser()->id, owner.userId);
}

TEST_F(Loopback, ExpiredTokenIsRefreshedBeforeARequest) {
  const std::string before = client->currentSession()->accessToken;
  // Two hours is past the one-hour lifetime, so the select must first fetch a new access token,
  // which the last check shows by comparing it with the old one.
  clock->advance(std::chrono::hours(2));
  auto rows = runTask(client->rest().select(RestQuery("users")));
  ASSERT_TRUE(rows.ok()) << rows.error().toString();
  EXPECT_EQ(rows.value().size(), 1u);
  EXPECT_NE(client->currentSession()->accessToken, before);
}

TEST_F(Loopback, ExpiredTokenIsRefusedByTheBackend) {
  const std::string token = client->currentSession()->accessToken;
  clock->advance(std::chrono::hours(2));
  HttpRequest get;
  get.url = harness->config().restUrl() + "/users";
  setBackendHeaders(get, harness->config(), token);  // sent as is: the client would refresh first
  // The request goes straight to the HTTP layer, past the client, and the raw response is turned
  // into an error for its code and message to be checked.
  const auto r = BackendError::fromResponse(runTask(harness->http()->send(get)));
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.code, "PGRST301");
  EXPECT_EQ(r.message, "JWT expired");
}

TEST_F(Loopback, SignOutEndsTheBackendSession) {
  // Copied before signing out, because that clears the client's session; the old tokens are then
  // tried through a fresh client.
  const AuthSession s = *client->currentSession();
  ASSERT_TRUE(runTask(client->signOut()).ok());
  EXPECT_FALSE(client->currentSession().has_value());
  BackendClient old(harness->config(), harness->http(), clock);
  old.restoreSession(s);
  auto r = runTask(old.rest().select(RestQuery("users")));
  ASSERT_FALSE(r.ok());
  // The clock has not moved, so the access token has not expired by time. The 401 comes from the
  // session having ended.
  EXPECT_EQ(r.error().status, 401);
  auto refresh = runTask(old.setSessionFromRefreshToken(s.refreshToken));
  EXPECT_FALSE(refresh.ok());
}

TEST_F(Loopback, UpdatePasswordThenSignInWithIt) {
  auto r = runTask(client->updatePassword("a-new-password"));
  ASSERT_TRUE(r.ok()) << r.error().toString();
  auto other = harness->makeClient();
  EXPECT_FALSE(runTask(other->signInWithPassword(owner.email, owner.password)).ok());
  EXPECT_TRUE(runTask(other->signInWithPassword(owner.email, "a-new-password")).ok());
  // Too short a password is refused by the backend with a code of its own, after the earlier
  // change has gone through.
  auto weak = runTask(client->updatePassword("123"));
  ASSERT_FALSE(weak.ok());
  EXPECT_EQ(weak.error().code, "weak_password");
}

TEST_F(Loopback, SessionChangesAreBroadcast) {
  std::vector<bool> seen;
  auto sub = client->sessionChanges().subscribe([&](const std::optional<AuthSession>& s) { seen.push_back(s.has_value()); });
  ASSERT_TRUE(runTask(client->refreshSession()).ok());
  ASSERT_TRUE(runTask(client->signOut()).ok());
  // Waits for the sign-out to arrive, as the notices may come after the calls have finished.
  ASSERT_TRUE(waitUntil([&] { return !seen.empty() && !seen.back(); }));
  ASSERT_GE(seen.size(), 2u);
  // The notice just before the sign-out must carry a session, which is the one from the refresh.
  // Looking from the end leaves room for earlier notices.
  EXPECT_TRUE(seen[seen.size() - 2]);
}

TEST_F(Loopback, RefreshesStartedTogetherAllGetTheOneNewSession) {
  // Only the first exchanges the token; every later caller is handed the same kept answer.
  std::vector<std::optional<BackendResult<AuthSession>>> answers(3);
  // Takes its objects as reference parameters, not captures. The client and the answers outlive
  // the coroutines, so the references stay good across co_await.
  auto refresh = [](BackendClient& c, std::optional<BackendResult<AuthSession>>& out) -> QCoro::Task<> {
    out.emplace(co_await c.refreshSession());
  };
  std::vector<QCoro::Task<>> running;
  // A QCoro task starts running when it is called, so all three refreshes are under way before the
  // wait begins. The vector keeps the tasks until they are done.
  for (auto& answer : answers) running.push_back(refresh(*client, answer));
  ASSERT_TRUE(waitUntil([&] {
    return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); });
  }));
  const std::string current = client->currentSession()->accessToken;
  // Three empty tokens would also be equal, so the shared value is checked first.
  ASSERT_FALSE(current.empty());
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer->ok());
    EXPECT_EQ(answer->value().accessToken, current);
  }
}

TEST_F(Loopback, SignOutDuringARefreshStaysSignedOut) {
  std::optional<BackendResult<AuthSession>> refreshed;
  // The lambda is a temporary that is gone after this statement while its coroutine still runs;
  // captures would go with it, but parameters are kept in the coroutine's own frame.
  auto refresh = [](BackendClient& c, std::optional<BackendResult<AuthSession>>& out) -> QCoro::Task<> {
    out.emplace(co_await c.refreshSession());
  }(*client, refreshed);
  // The refresh is already under way when the sign-out runs. Its late answer must not bring the
  // session back, and its caller must be given a failure.
  ASSERT_TRUE(runTask(client->signOut()).ok());
  ASSERT_TRUE(waitUntil([&] { return refreshed.has_value(); }));
  EXPECT_FALSE(client->currentSession().has_value());
  EXPECT_FALSE(refreshed->ok());
}
