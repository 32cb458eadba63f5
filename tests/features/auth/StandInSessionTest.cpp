/*
 * Follows a signed-in session through refresh, blocking, loss of connection, sign-out and restart.
 * Each test signs a landlord in, changes the backend, the clock or a second client, and then
 * compares four places that must agree: the returned result, the user in memory, the stored
 * entries and the published events. The dividing line is between a backend that refuses, which
 * ends the session at once, and a backend that cannot be reached, which leaves it to the grace
 * period.
 */
#include <gtest/gtest.h>

#include "features/auth/data/BackendSessionKeeper.h"
#include "tests/features/auth/StandInFixture.h"

namespace tenvora {
namespace {

using namespace std::chrono_literals;
using test::wait;
namespace keys = session_keys;

// The base is complete before `landlord` is created, so the harness is ready for it. Clearing
// `events` drops the login event, and the tests then see just what follows the sign-in.
struct SignedIn : test::StandIn {
  local::LocalBackend::Account landlord = harness.landlord("owner@example.com");
  SignedIn() {
    const auto r = signIn(landlord);
    EXPECT_TRUE(r.ok()) << r.failure().message;
    events.clear();
  }
};

TEST(StandInSession, ARefreshRenewsTheTokenAndMovesTheRefreshTime) {
  SignedIn s;
  const auto oldToken = s.stored(keys::accessToken);
  // Time has to move, or the new refresh time would equal the one from the sign-in and prove
  // nothing.
  s.clock->advance(2h);
  const auto r = wait(s.refresh());
  ASSERT_TRUE(r.ok()) << r.failure().message;
  EXPECT_EQ(r.value().user.userId, s.landlord.userId);
  EXPECT_NE(s.stored(keys::accessToken), oldToken);
  EXPECT_EQ(s.stored(keys::lastRefreshTime), s.clock->nowUtc().toIso8601());
  EXPECT_TRUE(wait(s.store->isAccessTokenValid()).value());
  EXPECT_TRUE(s.session->user());
}

TEST(StandInSession, ARefusedRefreshEndsTheSessionAtOnce) {
  SignedIn s;
  const auto before = s.stored(keys::lastRefreshTime);
  // Another device uses the same refresh token first; reuse is refused by the backend.
  auto other = s.harness.makeClient();
  // The second client takes over a copy of the same session, and its refresh uses up the shared
  // refresh token. The first client still holds the used token, so its own refresh below is
  // refused.
  other->restoreSession(*s.client->currentSession());
  ASSERT_TRUE(wait(other->refreshSession()).ok());
  s.clock->advance(1h);

  const auto r = wait(s.refresh());
  EXPECT_EQ(r.failure(), Failure::sessionExpired(
                             "Your session has expired. Please log in again. (Invalid Refresh Token: Already Used)"));
  test::drainEvents();
  EXPECT_FALSE(s.session->user());
  EXPECT_FALSE(s.stored(keys::accessToken));
  EXPECT_FALSE(s.stored(keys::userData));
  // A refused refresh must not count as contact: the stored time stays at the sign-in although the
  // clock moved an hour.
  EXPECT_EQ(s.stored(keys::lastRefreshTime), before);
  EXPECT_EQ(s.events, std::vector<std::string>{"UserLoggedOutEvent"});
}

// Two separate scopes give each path its own signed-in fixture. The first refreshes with a reason
// on record and gets that text; the second loads the current user with no reason and gets the
// standard text. Both end the backend session.
TEST(StandInSession, ABlockIsCaughtAtRefreshAndAtCurrentUserLoad) {
  {
    SignedIn s;
    s.harness.backend().adminUpdate("users", s.landlord.userId,
                                    Json{{"is_blocked", true}, {"blocked_reason", "Fraud check"}});
    EXPECT_EQ(wait(s.refresh()).failure(), Failure::accountBlocked("Fraud check"));
    test::drainEvents();
    EXPECT_FALSE(s.session->user());
    EXPECT_FALSE(s.client->currentSession());
    EXPECT_EQ(s.events, std::vector<std::string>{"UserLoggedOutEvent"});
  }
  {
    SignedIn s;
    s.harness.backend().adminUpdate("users", s.landlord.userId, Json{{"is_blocked", true}});
    EXPECT_EQ(wait(s.currentUser()).failure(),
              Failure::accountBlocked("Your account has been suspended. Please contact support."));
    EXPECT_FALSE(s.stored(keys::userData));
    EXPECT_FALSE(s.client->currentSession());
  }
}

TEST(StandInSession, OfflineTheGracePeriodDecides) {
  SignedIn s;
  const auto before = s.stored(keys::lastRefreshTime);
  s.harness.backend().stop();

  // The period is 604,800 seconds, or seven days. After six the refresh fails as a network error,
  // yet the user stays signed in and the grace check answers "not passed".
  s.clock->advance(6 * 24h);
  EXPECT_EQ(wait(s.refresh()).failure(), Failure::network("No internet connection. Could not refresh session."));
  EXPECT_TRUE(s.session->user());
  EXPECT_FALSE(wait(s.checkGrace()).value());

  s.clock->advance(24h);  // seven days since the sign-in: the whole period has passed
  EXPECT_EQ(wait(s.refresh()).failure().kind, FailureKind::network);
  EXPECT_TRUE(wait(s.checkGrace()).value());
  // Failed refreshes leave the stored time alone. If they moved it, repeated offline attempts
  // would extend the period without end.
  EXPECT_EQ(s.stored(keys::lastRefreshTime), before);
}

TEST(StandInSession, SignOutClearsEverythingAndPublishesOnce) {
  SignedIn s;
  ASSERT_TRUE(wait(s.logout()).ok());
  // Run after a logout that already succeeded, to show that both together publish a single event.
  ASSERT_TRUE(wait((*s.endSession)()).ok());
  test::drainEvents();
  EXPECT_EQ(s.events, std::vector<std::string>{"UserLoggedOutEvent"});
  EXPECT_FALSE(s.client->currentSession());
  EXPECT_FALSE(s.session->user());
  EXPECT_FALSE(s.stored(keys::accessToken));
  // With nobody signed in, loading the current user succeeds with no value; it is not an error.
  EXPECT_EQ(wait(s.currentUser()).value(), std::nullopt);
}

// The backend cannot be told about the sign-out, but the local session and token must go all the
// same.
TEST(StandInSession, SignOutOfflineStillEndsTheLocalSession) {
  SignedIn s;
  s.harness.backend().stop();
  EXPECT_TRUE(wait(s.logout()).ok());
  EXPECT_FALSE(s.client->currentSession());
  EXPECT_FALSE(s.stored(keys::accessToken));
}

TEST(StandInSession, TheBackendSessionSurvivesARestart) {
  test::StandIn first;
  // Started before the sign-in, so that the session the sign-in creates is written to the store.
  // The drain further down lets that happen before the key is checked.
  auto keeper = wait(BackendSessionKeeper::start(first.client, first.secure));
  const auto landlord = first.harness.landlord("owner@example.com");
  ASSERT_TRUE(first.signIn(landlord).ok());
  test::drainEvents();
  ASSERT_TRUE(first.stored(BackendSessionKeeper::kKey));

  // A new client over the same store, as at the next start of the application.
  auto next = first.harness.makeClient();
  // The new client has not signed in; its session comes from the store. The refresh that follows
  // shows that the restored tokens still work, not just that a user id was read back.
  auto nextKeeper = wait(BackendSessionKeeper::start(next, first.secure));
  ASSERT_TRUE(next->currentSession());
  EXPECT_EQ(next->currentSession()->user.id, landlord.userId);
  ASSERT_TRUE(wait(next->refreshSession()).ok());

  // Signing out must remove the stored copy as well, or the next start would bring the session
  // back.
  ASSERT_TRUE(wait(next->signOut()).ok());
  test::drainEvents();
  EXPECT_FALSE(first.stored(BackendSessionKeeper::kKey));
}

}  // namespace
}  // namespace tenvora
