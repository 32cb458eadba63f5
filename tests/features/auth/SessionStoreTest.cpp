/*
 * Pins down how the session store reads, checks and clears what it keeps in secure storage. Tests
 * place raw texts under the session keys with the fixture's `put`, call the store, and compare its
 * answer or the raw texts left behind. The fixture's fake clock supplies "now", so expiry and
 * server time are exact. A recurring distinction is between bad content, which yields a fallback
 * or "invalid", and a storage error, which must come back as a failure.
 */
#include <gtest/gtest.h>

#include "tests/features/auth/AuthTestSupport.h"

namespace tenvora {
namespace {

using namespace std::chrono_literals;
using test::wait;
namespace keys = session_keys;

// A token counts as valid while more than 30 seconds remain. The comparison is strict: 31 s ahead
// passes, exactly 30 s does not.
TEST(SessionStore, AccessTokenValidityAtTheExpiryBoundaries) {
  struct Case {
    const char* name;
    std::chrono::seconds expiresIn;
    bool valid;
  };
  const Case cases[] = {{"100 s ahead", 100s, true},   {"31 s ahead", 31s, true},   {"exactly 30 s ahead", 30s, false},
                        {"29 s ahead", 29s, false},    {"already expired", -5s, false}};
  for (const auto& c : cases) {
    // A new fixture for each case keeps one token from influencing the next. The expiry is derived
    // from this fixture's own clock, so no real time enters the comparison.
    test::StoreFixture f;
    f.put(keys::accessToken, test::tokenExpiringAt(f.clock->nowUtc().add(c.expiresIn)));
    const auto valid = wait(f.store->isAccessTokenValid());
    ASSERT_TRUE(valid.ok());
    EXPECT_EQ(valid.value(), c.valid) << c.name;
  }
}

TEST(SessionStore, MalformedTokensAreInvalidWithoutFailing) {
  test::StoreFixture f;
  // The expiry lies far ahead, so a case built on it can be invalid because of its shape, not
  // because it has run out.
  const std::string farFuture = R"({"exp":4102444800})";
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"no token", std::nullopt},
      {"two parts", "aGVhZGVy." + test::base64Url(farFuture)},
      {"four parts", test::tokenWithPayload(farFuture) + ".x"},
      {"payload not base64url", "aGVhZGVy.!!!.c2ln"},
      {"payload not JSON", test::tokenWithPayload("not json")},
      {"payload a JSON array", test::tokenWithPayload("[1,2]")},
      {"payload not UTF-8", "aGVhZGVy." + test::base64Url("{\"exp\":4102444800,\"n\":\"\xff\xfe\"}") + ".c2ln"},
      {"exp missing", test::tokenWithPayload(R"({"sub":"u"})")},
      {"exp a text", test::tokenWithPayload(R"({"exp":"4102444800"})")},
      {"exp a fraction", test::tokenWithPayload(R"({"exp":4102444800.5})")},
  };
  // The cases share one fixture: each text overwrites the one before, and the case without a token
  // removes the entry. The answer must be a successful "false", since a malformed token is not a
  // storage error.
  for (const auto& [name, token] : cases) {
    if (token) f.put(keys::accessToken, *token);
    else (void)wait(f.secure->remove(keys::accessToken));
    const auto valid = wait(f.store->isAccessTokenValid());
    ASSERT_TRUE(valid.ok()) << name;
    EXPECT_FALSE(valid.value()) << name;
  }
}

// The payload is 18, 19 or 20 bytes long through trailing spaces, which JSON ignores. Unpadded
// base64url turns these into 24, 26 and 27 characters, so the decoder meets remainders 0, 2 and 3
// modulo 4.
TEST(SessionStore, PayloadsNeedingOneOrTwoPadsDecode) {
  // Unpadded payloads that need no pad, two pads and one pad all decode.
  for (const std::string payload : {R"({"exp":4102444800})", R"({"exp":4102444800} )", R"({"exp":4102444800}  )"}) {
    const auto expiry = readTokenExpiry(test::tokenWithPayload(payload));
    ASSERT_TRUE(expiry.expiry) << payload << ": " << expiry.error;
    // `exp` is in seconds and the result in milliseconds: 4102444800 × 1000. The instant is
    // returned as a local time, not marked as UTC.
    EXPECT_EQ(expiry.expiry->millisecondsSinceEpoch(), 4102444800000);
    EXPECT_FALSE(expiry.expiry->isUtc());
  }
  // Guards the test data itself: if the payloads were edited to other lengths, the loop above
  // could pass without reaching the padding cases.
  EXPECT_EQ(test::base64Url(R"({"exp":4102444800})").size() % 4, 0u);
  EXPECT_EQ(test::base64Url(R"({"exp":4102444800} )").size() % 4, 2u);
  EXPECT_EQ(test::base64Url(R"({"exp":4102444800}  )").size() % 4, 3u);
}

// Clearing ends the session but must leave what later steps rely on: the remembered login for the
// sign-in form, and the refresh time, grace period and clock offset for time checks.
TEST(SessionStore, ClearSessionKeepsTheRememberedLoginTheTimesAndTheLastUser) {
  test::StoreFixture f;
  for (const char* key : {keys::accessToken, keys::userData, keys::propertyAccessData, keys::rememberedEmail,
                          keys::rememberedPassword, keys::lastRefreshTime, keys::gracePeriodSeconds,
                          keys::serverTimeOffsetMs, keys::lastLoggedInUserId}) {
    f.put(key, "value");
  }
  ASSERT_TRUE(wait(f.store->clearSession()).ok());
  for (const char* gone : {keys::accessToken, keys::userData, keys::propertyAccessData}) {
    EXPECT_FALSE(f.get(gone)) << gone;
  }
  for (const char* kept : {keys::rememberedEmail, keys::rememberedPassword, keys::lastRefreshTime,
                           keys::gracePeriodSeconds, keys::serverTimeOffsetMs, keys::lastLoggedInUserId}) {
    EXPECT_EQ(f.get(kept), "value") << kept;
  }
}

// An unreadable offset becomes 0, so server time equals the clock, while an unreadable grace
// period or refresh time reads as absent.
TEST(SessionStore, MalformedStoredNumbersAndTimesFallBack) {
  test::StoreFixture f;
  f.put(keys::serverTimeOffsetMs, "abc");
  f.put(keys::gracePeriodSeconds, "abc");
  f.put(keys::lastRefreshTime, "yesterday");
  EXPECT_EQ(wait(f.store->getServerTimeOffsetMs()).value(), 0);
  EXPECT_EQ(wait(f.store->getGracePeriodSeconds()).value(), std::nullopt);
  EXPECT_EQ(wait(f.store->getLastRefreshTime()).value(), std::nullopt);
  EXPECT_EQ(wait(f.store->getServerNow()).value(), f.clock->nowUtc());

  f.put(keys::serverTimeOffsetMs, "-1500");
  f.put(keys::gracePeriodSeconds, "604800");
  EXPECT_EQ(wait(f.store->getServerTimeOffsetMs()).value(), -1500);
  EXPECT_EQ(wait(f.store->getGracePeriodSeconds()).value(), 604800);
  // The offset is in milliseconds and is added to the clock: -1500 ms is -1,500,000 µs, so server
  // time lies 1.5 s behind.
  EXPECT_EQ(wait(f.store->getServerNow()).value(), f.clock->nowUtc().addMicroseconds(-1'500'000));

  // A local time is stored as UTC text. Reading it back is compared by microseconds since the
  // epoch, so the check concerns the instant and not the zone it is expressed in.
  ASSERT_TRUE(wait(f.store->saveLastRefreshTime(DateTime::local(2026, 1, 2, 3, 4, 5))).ok());
  EXPECT_EQ(f.get(keys::lastRefreshTime), DateTime::local(2026, 1, 2, 3, 4, 5).toUtc().toIso8601());
  EXPECT_EQ(wait(f.store->getLastRefreshTime()).value()->microsecondsSinceEpoch(),
            DateTime::local(2026, 1, 2, 3, 4, 5).microsecondsSinceEpoch());
}

// A locked store must not look like an empty one. Without this, an unreadable grace period would
// pass for a missing one and an unreadable token for an expired one.
TEST(SessionStore, StorageErrorsAreReportedNotSwallowed) {
  test::StoreFixture f;
  f.secure->setFailure("keychain locked");
  EXPECT_EQ(wait(f.store->getGracePeriodSeconds()).failure(), Failure::cache("keychain locked"));
  EXPECT_EQ(wait(f.store->getServerTimeOffsetMs()).failure(), Failure::cache("keychain locked"));
  EXPECT_FALSE(wait(f.store->isAccessTokenValid()).ok());
  EXPECT_FALSE(wait(f.store->clearSession()).ok());
  EXPECT_FALSE(wait(f.store->saveSession("t", UserModel{})).ok());
}

TEST(SessionStore, RememberedPasswordIsKeptOnlyByAKeychain) {
  test::StoreFixture keychain({true, 0});
  ASSERT_TRUE(wait(keychain.store->saveRememberedCredentials("a@b.et", "s3cret")).ok());
  EXPECT_EQ(keychain.get(keys::rememberedPassword), "s3cret");
  EXPECT_TRUE(wait(keychain.store->hasRememberedCredentials()).value());

  // Without a keychain, saving keeps the email, drops the new password and also removes the "old"
  // one already stored. The email alone then does not count as remembered credentials.
  test::StoreFixture memoryOnly({false, 0});
  memoryOnly.put(keys::rememberedPassword, "old");
  ASSERT_TRUE(wait(memoryOnly.store->saveRememberedCredentials("a@b.et", "s3cret")).ok());
  EXPECT_EQ(memoryOnly.get(keys::rememberedEmail), "a@b.et");
  EXPECT_FALSE(memoryOnly.get(keys::rememberedPassword));
  const auto creds = wait(memoryOnly.store->getRememberedCredentials()).value();
  EXPECT_EQ(creds.email, "a@b.et");
  EXPECT_FALSE(creds.password);
  EXPECT_FALSE(wait(memoryOnly.store->hasRememberedCredentials()).value());
}

// A password entry that exists but is empty counts as missing, even next to a usable email.
TEST(SessionStore, RememberedCredentialsNeedBothTextsNonEmpty) {
  test::StoreFixture f;
  f.put(keys::rememberedEmail, "a@b.et");
  f.put(keys::rememberedPassword, "");
  EXPECT_FALSE(wait(f.store->hasRememberedCredentials()).value());
  ASSERT_TRUE(wait(f.store->clearRememberedCredentials()).ok());
  EXPECT_FALSE(f.get(keys::rememberedEmail));
}

}  // namespace
}  // namespace tenvora
