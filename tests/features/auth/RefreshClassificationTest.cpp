/*
 * Runs the real repository, remote source and store against a scripted backend, to see what a
 * refresh or a load of the current user returns and what it leaves in storage. The fixture starts
 * with a user signed in under an old token while the backend holds a new one, so a changed token
 * proves that a refresh went through. Each test then breaks or alters one thing. The stored
 * refresh time matters as much as the result, because the grace period is counted from it.
 */
#include <gtest/gtest.h>

#include "features/auth/data/AuthRemoteDataSourceImpl.h"
#include "features/auth/data/AuthRepositoryImpl.h"
#include "tests/features/auth/AuthTestSupport.h"
#include "tests/features/auth/FakeAuthBackend.h"

namespace tenvora {
namespace {

using namespace std::chrono_literals;
using test::wait;
namespace keys = session_keys;

// How a refresh ends for each way the backend can answer, with a scripted backend (the stand-in
// tests cover the same road over HTTP).
struct RefreshFixture : test::StoreFixture {
  std::shared_ptr<test::FakeAuthBackend> backend = std::make_shared<test::FakeAuthBackend>();
  std::shared_ptr<SessionConfigService> config = std::make_shared<SessionConfigService>(backend, store, clock);
  // The remote source shares the fixture's backend, store and config service, so a test can change
  // any of them and the repository sees it.
  AuthRepositoryImpl repository{std::make_shared<AuthRemoteDataSourceImpl>(backend, store, config, clock),
                                std::make_shared<UserSession>()};
  // Kept as text so that a later comparison shows the stored value was not rewritten at all.
  const std::string oldRefresh = "2026-01-10T09:00:00.000Z";

  RefreshFixture() {
    // No refresh handler is set, so the fake answers a refresh with this session.
    backend->session = BackendAuthSession{"new-token", {"u1", "a@b.et", DateTime::utc(2025, 1, 1), Json::object()}};
    backend->userRows["u1"] = Json{{"user_id", "u1"}, {"email", "a@b.et"}, {"role", "landlord"}};
    backend->onRefreshConfig = [this] {
      // The server runs 90 seconds ahead of the device, so a stored time tells which of the two
      // clocks it was taken from.
      return Json{{"server_now", clock->nowUtc().add(90s).toIso8601()}, {"grace_period_seconds", 604800}};
    };
    put(keys::accessToken, "old-token");
    put(keys::lastRefreshTime, oldRefresh);
  }
  Result<AuthSessionData> refresh() { return wait(repository.refreshSession()); }
  void refuse(const std::string& message) {
    // The message is copied into the handler, which runs after refuse() has returned. The return
    // type is spelled out because a body that only throws would be deduced as void and not fit the
    // handler.
    backend->onRefresh = [message]() -> std::optional<BackendAuthSession> { throw BackendAuthError(message); };
  }
};

TEST(Refresh, SuccessStoresTheTokenAndMovesTheRefreshTimeToServerTime) {
  RefreshFixture f;
  const auto r = f.refresh();
  ASSERT_TRUE(r.ok()) << r.failure().message;
  EXPECT_EQ(r.value().user.userId, "u1");
  EXPECT_EQ(f.get(keys::accessToken), "new-token");
  // The fake clock stands still during the call, so the round trip is zero and the stored time is
  // exactly 90 seconds ahead.
  EXPECT_EQ(f.get(keys::lastRefreshTime), f.clock->nowUtc().add(90s).toIso8601());
}

TEST(Refresh, EachWayOfFailingGivesItsFailureAndLeavesTheRefreshTime) {
  struct Case {
    const char* name;
    // Works on a fresh fixture, after its constructor has set up the signed-in user.
    std::function<void(RefreshFixture&)> arrange;
    Failure expected;
  };
  // Only an auth error about the token or the session ends in sessionExpired. An auth error that
  // speaks of a dropped connection becomes a network failure, and a storage error becomes a cache
  // failure.
  const Case cases[] = {
      {"refresh token refused",
       [](RefreshFixture& f) { f.refuse("Invalid Refresh Token: Refresh Token Not Found"); },
       Failure::sessionExpired(
           "Your session has expired. Please log in again. (Invalid Refresh Token: Refresh Token Not Found)")},
      {"no session held", [](RefreshFixture& f) { f.backend->session.reset(); },
       Failure::sessionExpired("Your session has expired. Please log in again. (Auth session missing!)")},
      {"auth error naming a dropped connection", [](RefreshFixture& f) { f.refuse("Connection terminated during handshake"); },
       Failure::network("Network error: Connection terminated during handshake")},
      {"unreachable", [](RefreshFixture& f) { f.backend->unreachable = true; },
       Failure::network("No internet connection. Could not refresh session.")},
      // Nothing below refused the refresh token: the user stays signed in and the grace period decides.
      {"no users row", [](RefreshFixture& f) { f.backend->userRows.clear(); },
       Failure::server("Failed to refresh session: JSON object requested, multiple (or no) rows returned")},
      {"empty answer",
       [](RefreshFixture& f) { f.backend->onRefresh = [] { return std::optional<BackendAuthSession>{}; }; },
       Failure::server("Failed to refresh session: SessionExpiredFailure")},
      {"rate limited",
       [](RefreshFixture& f) {
         // Thrown as a request error and not as an auth error, so being rate limited does not read
         // as a refused token.
         f.backend->onRefresh = []() -> std::optional<BackendAuthSession> {
           throw BackendRequestError(429, "Request rate limit reached");
         };
       },
       Failure::server("Failed to refresh session: Request rate limit reached")},
      {"backend failing on its side",
       [](RefreshFixture& f) {
         f.backend->onRefresh = []() -> std::optional<BackendAuthSession> {
           throw BackendRequestError(503, "Service Unavailable");
         };
       },
       Failure::server("Failed to refresh session: Service Unavailable")},
      {"storage failing", [](RefreshFixture& f) { f.secure->setFailure("keychain locked"); },
       Failure::cache("Local storage temporarily unavailable: keychain locked")},
  };
  for (const auto& c : cases) {
    RefreshFixture f;
    c.arrange(f);
    const auto r = f.refresh();
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.failure(), c.expected) << c.name;
    // The storage case leaves the store failing, and reading the refresh time back needs it to
    // work again.
    f.secure->setFailure(std::nullopt);
    // The old time has to stay, or failed attempts would keep stretching the grace period.
    EXPECT_EQ(f.get(keys::lastRefreshTime), f.oldRefresh) << c.name;
  }
}

TEST(Refresh, ABlockedUserIsSignedOutWithTheReason) {
  RefreshFixture f;
  // Only the user's row says that the account is blocked; the token refresh itself still succeeds.
  f.backend->userRows["u1"]["is_blocked"] = true;
  f.backend->userRows["u1"]["blocked_reason"] = "Unpaid subscription";
  EXPECT_EQ(f.refresh().failure(), Failure::accountBlocked("Unpaid subscription"));
  // The block also signs the user out: the backend session and the stored token are both gone,
  // while the refresh time is left as it was.
  EXPECT_FALSE(f.backend->session);
  EXPECT_FALSE(f.get(keys::accessToken));
  EXPECT_EQ(f.get(keys::lastRefreshTime), f.oldRefresh);

  // Without a reason in the row a fixed text takes its place.
  RefreshFixture noReason;
  noReason.backend->userRows["u1"]["is_blocked"] = true;
  EXPECT_EQ(noReason.refresh().failure(),
            Failure::accountBlocked("Your account has been suspended. Please contact support."));
}

TEST(Refresh, ASignOutDuringTheRefreshIsNotUndone) {
  RefreshFixture f;
  // The config request serves as a hook in the middle of the refresh: the sign-out happens inside
  // it, before the answer is returned.
  f.backend->onRefreshConfig = [&f] {
    // The user signs out while the refresh still waits for the server.
    f.backend->session.reset();
    (void)test::wait(f.store->clearSession());
    return Json{{"server_now", f.clock->nowUtc().toIso8601()}, {"grace_period_seconds", 604800}};
  };
  const auto r = f.refresh();
  ASSERT_FALSE(r.ok());
  // Only the kind is compared; the wording is left open.
  EXPECT_EQ(r.failure().kind, FailureKind::sessionExpired);
  // The refresh must notice that the session has ended and write neither the token nor the user,
  // or the user would be signed in again.
  EXPECT_FALSE(f.get(keys::accessToken));
  EXPECT_FALSE(f.get(keys::userData));
  // Clearing the session keeps this key, so the old value shows that the refresh did not write a
  // new one.
  EXPECT_EQ(f.get(keys::lastRefreshTime), f.oldRefresh);
}

TEST(CurrentUser, AStoredUserBlockedSinceIsCaughtWhenTheBackendAnswers) {
  RefreshFixture f;
  f.put(keys::userData, R"({"user_id":"u1","email":"a@b.et"})");
  // The row has no block yet, so the stored user is accepted. The same call then fails once the
  // row changes.
  EXPECT_TRUE(wait(f.repository.getCurrentUser()).ok());

  f.backend->userRows["u1"]["is_blocked"] = true;
  EXPECT_EQ(wait(f.repository.getCurrentUser()).failure(),
            Failure::accountBlocked("Your account has been suspended. Please contact support."));
  // The stored copy goes too, so a later offline start cannot bring the blocked user back from it.
  EXPECT_FALSE(f.get(keys::userData));
}

TEST(CurrentUser, OfflineTheStoredUserStands) {
  RefreshFixture f;
  f.put(keys::userData, R"({"user_id":"u1","email":"a@b.et"})");
  // The backend can confirm nothing here, so a result can only come from storage.
  f.backend->unreachable = true;
  const auto r = wait(f.repository.getCurrentUser());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value()->userId, "u1");
}

TEST(CurrentUser, AnUnreadableStoredUserFallsBackOnTheBackendSession) {
  RefreshFixture f;
  f.put(keys::userData, "{broken");
  // With the row gone too, the session's profile is the only source left for the user.
  f.backend->userRows.clear();
  // The phone is a number and not text; it comes out as an empty string below instead of failing
  // the load.
  f.backend->session->user.metadata = Json{{"first_name", "Abebe"}, {"phone", 251911}};
  const auto r = wait(f.repository.getCurrentUser());
  ASSERT_TRUE(r.ok()) << r.failure().message;
  EXPECT_EQ(r.value()->firstName, "Abebe");
  EXPECT_EQ(r.value()->phone, "");
  EXPECT_EQ(r.value()->role, std::nullopt);
  EXPECT_EQ(f.backend->userRows.at("u1").size(), 5u);  // the row made from the profile
  // The user returned above has no role, yet the copy written to storage reads back as a landlord.
  // It also shows that the broken text was replaced.
  EXPECT_EQ(UserModel::parse(*f.get(keys::userData)).value().role, UserRole::landlord);
}

}  // namespace
}  // namespace tenvora
