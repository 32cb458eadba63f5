/*
 * Drives complete sign-ins against the harness backend, for landlords, managers and the cases that
 * must be refused. A test prepares accounts and rows with the harness's admin calls, signs in, and
 * checks the result next to the stored entries, the client's session and the events. Successful
 * sign-ins must leave these consistent with each other. Several refusals come after the backend
 * has accepted the password, so they also check that no session or token is left over.
 */
#include <gtest/gtest.h>

#include "core/foundation/Uuid.h"
#include "tests/features/auth/StandInFixture.h"

namespace tenvora {
namespace {

using test::wait;
namespace keys = session_keys;

TEST(StandInSignIn, ALandlordSignsInAndItsGrantListIsDropped) {
  test::StandIn s;
  // A grant list left from an earlier user is planted before the sign-in. It must be gone
  // afterwards, because a landlord does not work from a list of granted properties.
  const auto landlord = s.harness.landlord("owner@example.com");
  (void)wait(s.secure->write(keys::propertyAccessData, R"(["stale"])"));

  const auto r = s.signIn(landlord);
  ASSERT_TRUE(r.ok()) << r.failure().message;
  EXPECT_EQ(r.value().user.userId, landlord.userId);
  EXPECT_EQ(r.value().user.role, UserRole::landlord);
  EXPECT_EQ(s.session->ownerId(), landlord.userId);
  EXPECT_FALSE(s.stored(keys::propertyAccessData));
  // The stored token and the client's must be the same one, since validity is judged on the stored
  // copy.
  EXPECT_EQ(s.stored(keys::accessToken), s.client->currentSession()->accessToken);
  EXPECT_EQ(UserModel::parse(*s.stored(keys::userData)).value().userId, landlord.userId);
  EXPECT_EQ(s.stored(keys::lastRefreshTime), s.clock->nowUtc().toIso8601());
  // Seven days in seconds, 7 × 86,400, kept as text.
  EXPECT_EQ(s.stored(keys::gracePeriodSeconds), "604800");
  EXPECT_EQ(s.events, std::vector<std::string>{"UserLoggedInEvent"});
}

TEST(StandInSignIn, AManagerWithHundredsOfGrantsSignsInWithTheListSplitOverKeychainEntries) {
  test::StandIn s;
  const auto landlord = s.harness.landlord("owner@example.com");
  const auto manager = s.harness.staff("manager@example.com", landlord.userId, "manager");
  constexpr int kGrants = 300;
  // Each round adds a property of the landlord and a grant that links it to the manager. 300 ids
  // of 36 characters, with quotes and commas, come to about 11,700 bytes of JSON, well above the
  // 2,000 one entry may hold.
  for (int i = 0; i < kGrants; ++i) {
    const std::string propertyId = newUuid();
    s.harness.backend().adminInsert("properties", Json{{"property_id", propertyId},
                                                       {"user_id", landlord.userId},
                                                       {"property_name", "Room " + std::to_string(i)},
                                                       {"property_type", "room"}});
    s.harness.backend().adminInsert("user_property_access", Json{{"id", manager.userId + "_" + propertyId},
                                                                 {"user_id", manager.userId},
                                                                 {"property_id", propertyId}});
  }

  const auto r = s.signIn(manager);
  ASSERT_TRUE(r.ok()) << r.failure().message;
  EXPECT_EQ(r.value().user.role, UserRole::manager);
  // A manager works on the inviting landlord's data, so the owner is the landlord and not the
  // manager.
  EXPECT_EQ(s.session->ownerId(), landlord.userId);
  const Json ids = Json::parse(*s.stored(keys::propertyAccessData));
  ASSERT_TRUE(ids.is_array());
  EXPECT_EQ(ids.size(), std::size_t(kGrants));
  EXPECT_TRUE(ids[0].is_string());
  // Proves that the list was too long for one entry; otherwise the size check below would pass
  // without any splitting.
  EXPECT_GT(ids.dump().size(), ChunkedSecureStore::kDefaultEntryBytes);
  // Looks at the raw keychain and not through `stored`, which would join the parts again.
  for (const auto& [key, value] : s.keychain->entries()) {
    EXPECT_LE(value.size(), ChunkedSecureStore::kDefaultEntryBytes) << key;
  }
}

TEST(StandInSignIn, AManagerWithoutAnInvitingLandlordIsRefused) {
  test::StandIn s;
  const auto landlord = s.harness.landlord("owner@example.com");
  const auto manager = s.harness.staff("manager@example.com", landlord.userId, "manager");
  // The inviting landlord is what gives a manager an owner. With the link cleared, sign-in is
  // refused although the password is right, and the session opened on the way is closed again.
  s.harness.backend().adminUpdate("users", manager.userId, Json{{"created_by", nullptr}});

  const auto r = s.signIn(manager);
  EXPECT_EQ(r.failure(), Failure::server("Exception: Data integrity issue: User not invited."));
  EXPECT_FALSE(s.client->currentSession());
  EXPECT_FALSE(s.stored(keys::accessToken));
  EXPECT_FALSE(s.session->user());
}

TEST(StandInSignIn, AnUnconfirmedAddressIsReportedWithTheAddressGiven) {
  test::StandIn s;
  // Registers through the backend function and leaves the address unconfirmed. No harness account
  // exists for it, so the test calls `login` directly instead of `signIn`.
  const auto answer = wait(s.client->invokeFunction(
      "signup-with-otp", Json{{"email", "new@example.com"}, {"password", "secret123"}, {"firstName", "Sara"}}));
  ASSERT_TRUE(answer.ok());
  const auto r = wait(s.login("new@example.com", "secret123"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure().kind, FailureKind::emailNotConfirmed);
  EXPECT_EQ(r.failure().email, "new@example.com");
  EXPECT_FALSE(s.stored(keys::accessToken));
}

// At sign-in a block arrives as a server failure with an "Exception: " prefix, carrying the
// recorded reason or, without one, the standard text.
TEST(StandInSignIn, ABlockedAccountIsSignedOutWithItsReason) {
  struct Case {
    Json change;
    std::string message;
  };
  const Case cases[] = {
      {Json{{"is_blocked", true}, {"blocked_reason", "Unpaid subscription"}}, "Exception: Unpaid subscription"},
      {Json{{"is_blocked", true}}, "Exception: Your account has been suspended. Please contact support."},
  };
  for (const auto& c : cases) {
    test::StandIn s;
    const auto landlord = s.harness.landlord("owner@example.com");
    s.harness.backend().adminUpdate("users", landlord.userId, c.change);
    EXPECT_EQ(s.signIn(landlord).failure(), Failure::server(c.message));
    EXPECT_FALSE(s.client->currentSession());
    EXPECT_FALSE(s.stored(keys::accessToken));
    // A refused sign-in must not start a grace period, so no refresh time is stored; and as nobody
    // was signed in, no event is published.
    EXPECT_FALSE(s.stored(keys::lastRefreshTime));
    EXPECT_TRUE(s.events.empty());
  }
}

TEST(StandInSignIn, AWrongPasswordGivesTheFixedText) {
  test::StandIn s;
  auto landlord = s.harness.landlord("owner@example.com");
  // Alters just this copy of the account; the backend keeps the real password.
  landlord.password += "x";
  EXPECT_EQ(s.signIn(landlord).failure(), Failure::server("Exception: Invalid email or password. Please try again."));
}

TEST(StandInSignIn, AnUnreachableBackendIsANetworkFailure) {
  test::StandIn s;
  const auto landlord = s.harness.landlord("owner@example.com");
  // Stopped after the account is created, because creating it needs the backend.
  s.harness.backend().stop();
  EXPECT_EQ(s.signIn(landlord).failure(),
            Failure::network("No internet connection. Please check your network and try again."));
}

}  // namespace
}  // namespace tenvora
