/*
 * Checks how long a user stays signed in without a token refresh. The use case compares the time
 * since the stored refresh with a grace period that comes from the server, the store or a default,
 * and it corrects the device clock by the stored server offset. The fixture shares one fake clock
 * between all parts, so elapsed times are exact to the millisecond.
 */
#include <gtest/gtest.h>

#include "features/auth/domain/usecases/CheckGracePeriodUseCase.h"
#include "tests/features/auth/AuthTestSupport.h"
#include "tests/features/auth/FakeAuthBackend.h"

namespace tenvora {
namespace {

using namespace std::chrono_literals;
using test::wait;
namespace keys = session_keys;

// In seconds, the unit in which the grace period is sent and stored.
constexpr std::int64_t kDay = 86'400;

// The base is built first, so clock and store exist when the members below take them.
struct GraceFixture : test::StoreFixture {
  std::shared_ptr<test::FakeAuthBackend> backend = std::make_shared<test::FakeAuthBackend>();
  std::shared_ptr<SessionConfigService> config = std::make_shared<SessionConfigService>(backend, store, clock);
  CheckGracePeriodUseCase check{store, config, clock};

  // The backend answers its clock (the device's plus skew) and a grace period, after a delay.
  void serverAnswers(std::int64_t graceSeconds, std::chrono::milliseconds skew = 0ms,
                     std::chrono::milliseconds delay = 0ms) {
    // Reads the server's time before moving the clock on, so the whole delay falls between that
    // reading and the reply. The service sees it as the round trip.
    backend->onRefreshConfig = [this, graceSeconds, skew, delay] {
      const DateTime serverNow = clock->nowUtc().add(skew);
      clock->advance(delay);
      return Json{{"server_now", serverNow.toIso8601()}, {"grace_period_seconds", graceSeconds}};
    };
  }
  void refreshedAgo(std::chrono::seconds ago) { put(keys::lastRefreshTime, clock->nowUtc().add(-ago).toIso8601()); }
  bool exhausted() {
    const auto r = wait(check());
    // A failing store must still give an ok result, so this holds for each test that calls
    // exhausted().
    EXPECT_TRUE(r.ok());
    return r.value();
  }
};

TEST(GracePeriod, NothingStoredIsNotExhaustedWithoutAskingTheBackend) {
  GraceFixture f;
  f.serverAnswers(kDay);
  EXPECT_FALSE(f.exhausted());
  EXPECT_EQ(f.backend->refreshConfigCalls, 0);
}

TEST(GracePeriod, EightDaysOfflineWithNoStoredGraceUsesTheSevenDayDefault) {
  GraceFixture f;
  f.backend->unreachable = true;
  f.refreshedAgo(std::chrono::seconds(8 * kDay));
  // 8 days are 691200 seconds, past the default of 604800; 6 days are 518400 and within it.
  EXPECT_TRUE(f.exhausted());
  f.refreshedAgo(std::chrono::seconds(6 * kDay));
  EXPECT_FALSE(f.exhausted());
}

TEST(GracePeriod, ElapsedEqualToTheGracePeriodIsExhausted) {
  GraceFixture f;
  f.serverAnswers(kDay);
  f.refreshedAgo(std::chrono::seconds(kDay));
  // The limit itself is already too late: 86400 seconds are exhausted and 86399 are not.
  EXPECT_TRUE(f.exhausted());
  f.refreshedAgo(std::chrono::seconds(kDay - 1));
  EXPECT_FALSE(f.exhausted());
}

TEST(GracePeriod, ALongerServerGraceKeepsTheUserAndTheCheckDoesNotMoveTheRefreshTime) {
  GraceFixture f;
  f.serverAnswers(14 * kDay);
  // Ten days lie past the seven-day default but within the server's 14, so the answer shows which
  // of the two was used.
  f.refreshedAgo(std::chrono::seconds(10 * kDay));
  const auto before = f.get(keys::lastRefreshTime);
  EXPECT_FALSE(f.exhausted());
  EXPECT_EQ(f.get(keys::gracePeriodSeconds), std::to_string(14 * kDay));
  // Only a token refresh or a sign-in moves it, so staying online without one cannot stretch the grace.
  EXPECT_EQ(f.get(keys::lastRefreshTime), before);
}

TEST(GracePeriod, AStoredOffsetCountsOnTheServersClockWhenOffline) {
  GraceFixture f;
  f.backend->unreachable = true;
  f.put(keys::gracePeriodSeconds, std::to_string(kDay));
  // 86340 seconds have passed, 60 short of the limit. The offset of 120 seconds below makes it
  // 86460, which is over.
  f.refreshedAgo(std::chrono::seconds(kDay - 60));
  EXPECT_FALSE(f.exhausted());
  f.put(keys::serverTimeOffsetMs, "120000");  // the server runs 2 minutes ahead
  EXPECT_TRUE(f.exhausted());
}

TEST(GracePeriod, ASlowReplyMovesServerTimeByHalfTheRoundTrip) {
  GraceFixture f;
  const DateTime t0 = f.clock->nowUtc();
  f.serverAnswers(kDay, /*skew=*/5000ms, /*delay=*/2000ms);
  const ServerConfig config = wait(f.config->fetchServerConfig());
  // The server read its clock at t0 + 5 s and the reply took 2 s, so half of that, 1 s, is added.
  EXPECT_EQ(config.serverNow, t0.add(5000ms + 1000ms));
  // server time minus the device time at the reply: 6 s - 2 s
  EXPECT_EQ(config.serverTimeOffsetMs, 4000);
  EXPECT_EQ(f.get(keys::serverTimeOffsetMs), "4000");
  EXPECT_FALSE(config.isCached);
}

TEST(GracePeriod, ANegativeOffsetTruncatesTowardZero) {
  GraceFixture f;
  f.serverAnswers(kDay, /*skew=*/-1500ms, /*delay=*/1ms);
  // Half of the 1 ms trip is 0.5 ms, so the exact offset is -1500 + 0.5 - 1 = -1500.5 ms. Rounding
  // down would give -1501.
  EXPECT_EQ(wait(f.config->fetchServerConfig()).serverTimeOffsetMs, -1500);
}

TEST(GracePeriod, AMalformedReplyFallsBackOnTheCache) {
  GraceFixture f;
  // Both values have the wrong form, so neither can be used and the stored 100 seconds must win.
  f.backend->onRefreshConfig = [] { return Json{{"server_now", "soon"}, {"grace_period_seconds", "a week"}}; };
  f.put(keys::gracePeriodSeconds, "100");
  const ServerConfig config = wait(f.config->configWithCacheFallback());
  EXPECT_TRUE(config.isCached);
  EXPECT_EQ(config.gracePeriodSeconds, 100);
}

TEST(GracePeriod, AFailingStoreKeepsTheUserSignedIn) {
  GraceFixture f;
  // Written before the store starts to fail, since this goes through the same store. Thirty days
  // would otherwise be well past the default.
  f.refreshedAgo(std::chrono::seconds(30 * kDay));
  f.secure->setFailure("keychain locked");
  EXPECT_FALSE(f.exhausted());
  const Json d = wait(f.check.diagnostics());
  EXPECT_TRUE(d["grace_period_remaining"].is_null());
  EXPECT_EQ(d["is_config_cached"], false);
  EXPECT_EQ(d["diagnostics_error"], "keychain locked");
}

TEST(GracePeriod, CacheStalenessFollowsTheRefreshTime) {
  GraceFixture f;
  // With no refresh time stored the cache counts as stale. After that the limit is one hour, and
  // unlike the grace period the limit itself is still within it.
  EXPECT_TRUE(wait(f.config->isCacheStale()));
  f.refreshedAgo(3600s);
  EXPECT_FALSE(wait(f.config->isCacheStale()));
  f.refreshedAgo(3601s);
  EXPECT_TRUE(wait(f.config->isCacheStale()));
}

}  // namespace
}  // namespace tenvora
