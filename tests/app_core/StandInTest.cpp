/*
 * Runs the profile and version features against a local backend, over a real client, instead of
 * faking their data sources. The fixture starts the backend, creates a landlord and signs a client
 * in; each test then drives a bloc or a repository with that client and, where needed, reads or
 * inserts rows directly in the backend. Stopping the backend in the middle of a test gives the
 * connection failures.
 */
#include <gtest/gtest.h>

#include "core/backend/BackendClient.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/profile/data/UserProfileRemoteDataSourceImpl.h"
#include "features/profile/data/UserProfileRepositoryImpl.h"
#include "features/profile/presentation/UserBloc.h"
#include "features/version/data/AppVersionRemoteDataSource.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"
#include "core/platform/PlatformName.h"

using namespace tenvora;

namespace {

// The stand-in on a free port and a client signed in as its landlord.
class StandIn : public ::testing::Test {
 protected:
  // The account must exist before the client signs in, and the tests rely on that session. An
  // ASSERT that fails here keeps the test body from running.
  void SetUp() override {
    harness = std::make_unique<local::LocalBackendHarness>(clock);
    owner = harness->landlord("owner@example.com");
    client = harness->makeClient();
    auto signedIn = test::runTask(client->signInWithPassword(owner.email, owner.password));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().toString();
  }

  // A fixed time, shared with the harness, keeps the backend independent of the real date.
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(DateTime::utc(2026, 1, 15, 9, 0));
  std::unique_ptr<local::LocalBackendHarness> harness;
  local::LocalBackend::Account owner;
  std::shared_ptr<BackendClient> client;
};

// Connects a profile bloc to the backend and records its states and the user events on its bus, in
// order of arrival.
struct ProfileFlow {
  explicit ProfileFlow(std::shared_ptr<BackendClient> client)
      : bloc(std::make_shared<UserBloc>(
            std::make_shared<UpdateUserProfileUseCase>(std::make_shared<UserProfileRepositoryImpl>(
                std::make_shared<UserProfileRemoteDataSourceImpl>(std::move(client)))),
            bus)) {}

  // Member order matters here. The bus comes before the bloc that is built with it, and the
  // subscriptions come last, so they are set up after the vectors they fill and are destroyed
  // before them.
  std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
  std::shared_ptr<UserBloc> bloc;
  std::vector<UserProfileState> states;
  std::vector<UserEntity> published;
  Subscription stateSub = bloc->listen([this](const UserProfileState& s) { states.push_back(s); });
  Subscription busSub = bus->on<UserDataChangedEvent>([this](const UserDataChangedEvent& e) { published.push_back(e.user); });

  // Before the first state arrives there is nothing to judge, so an empty list counts as not
  // finished.
  bool finished() const {
    return !states.empty() && !std::holds_alternative<UserProfileUpdating>(states.back());
  }
};

}  // namespace

TEST_F(StandIn, ProfileUpdateEmitsTheStoredRowAndPublishesItOnce) {
  ProfileFlow flow(client);
  UserEntity edited;
  edited.userId = owner.userId;
  edited.firstName = "Abebe";
  edited.lastName = "Kebede";
  edited.phone = "+251911000000";
  edited.countryCode = "TZ";
  edited.email = owner.email;
  // The form claims the role of manager and a blocked account. The stored row must keep landlord
  // and stay unblocked, because these fields are not sent.
  edited.role = UserRole::manager;  // what the form holds is not what may be changed
  edited.isBlocked = true;
  edited.blockedReason = "typed by hand";
  flow.bloc->add(UpdateUserProfile{edited});
  // Waits for the state and the bus event together, so the test does not depend on which of them
  // comes first.
  ASSERT_TRUE(test::waitUntil([&] { return flow.finished() && !flow.published.empty(); }));
  // The condition is never true, so the loop runs for the full time and a duplicate would be
  // recorded before the counts are checked.
  test::waitUntil([] { return false; }, 50);  // a second event would have arrived by now

  ASSERT_EQ(flow.states.size(), 2u);
  EXPECT_EQ(flow.states[0], UserProfileState(UserProfileUpdating{}));
  const auto* updated = std::get_if<UserProfileUpdated>(&flow.states[1]);
  ASSERT_NE(updated, nullptr);
  EXPECT_EQ(updated->user.firstName, "Abebe");
  EXPECT_EQ(updated->user.countryCode, "TZ");
  // Only the edited fields were sent: the stored row keeps its role and is not blocked.
  EXPECT_EQ(updated->user.role, UserRole::landlord);
  EXPECT_FALSE(updated->user.isBlocked);
  EXPECT_EQ(updated->user.blockedReason, std::nullopt);
  ASSERT_EQ(flow.published.size(), 1u);
  // The event carries the row as the backend returned it, not the edited form, so listeners never
  // see the manager role.
  EXPECT_EQ(flow.published[0], updated->user);

  // Reads the table itself to show that the change was stored and not merely echoed in the answer.
  const Json rows = harness->backend().adminRows("users");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["first_name"], "Abebe");
  EXPECT_EQ(rows[0]["is_blocked"], false);
}

TEST_F(StandIn, ProfileUpdateFailuresAreExplained) {
  ProfileFlow flow(client);
  UserEntity nobody;
  // An id that belongs to no account, so the update finds no row to change and has to end as a
  // failure.
  nobody.userId = "00000000-0000-4000-8000-000000000000";
  nobody.firstName = "Nobody";
  flow.bloc->add(UpdateUserProfile{nobody});
  ASSERT_TRUE(test::waitUntil([&] { return flow.finished(); }));
  const auto* failed = std::get_if<UserProfileUpdateFailed>(&flow.states.back());
  ASSERT_NE(failed, nullptr);
  // A match of rfind at position 0 means "starts with". The rest of the text depends on the cause
  // and is only printed if the check fails.
  EXPECT_EQ(failed->message.rfind("Failed to update profile: ", 0), 0u) << failed->message;

  harness->backend().stop();
  UserEntity me;
  me.userId = owner.userId;
  flow.bloc->add(UpdateUserProfile{me});
  // The first failure already left two states and a finished flow. Waiting for four makes sure
  // that the second attempt is the one being judged.
  ASSERT_TRUE(test::waitUntil([&] { return flow.states.size() >= 4 && flow.finished(); }));
  failed = std::get_if<UserProfileUpdateFailed>(&flow.states.back());
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->message.rfind("Failed to update profile: ", 0), 0u) << failed->message;
  test::waitUntil([] { return false; }, 50);
  // A failed update must not be announced: listeners would take over a profile that was never
  // stored.
  EXPECT_TRUE(flow.published.empty());
}

TEST_F(StandIn, VersionReadTakesTheNewestRowOfThePlatform) {
  auto& backend = harness->backend();
  // Builds one version row; only platform, code, creation time and message differ between the
  // rows. The time is a Json value so that it can be null.
  const auto row = [](const char* platform, int code, const Json& created, const Json& message) {
    return Json{{"platform", platform}, {"version_code", code}, {"version_name", "v" + std::to_string(code)},
                {"min_supported_version_code", 1}, {"is_force_update", false}, {"is_kill_switch_active", false},
                {"update_message", message}, {"download_url", "https://example.test/t.msi"}, {"created_at", created}};
  };
  AppVersionRepositoryImpl repository(std::make_shared<AppVersionRemoteDataSourceImpl>(client));

  // Asked before any row is inserted: an empty table is a failure, not an empty version.
  auto none = test::runTask(repository.getLatestVersion());
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.failure().message.rfind("Database error: ", 0), 0u) << none.failure().message;

  backend.adminInsert("app_versions", row(kPlatformName, 60, "2026-01-10T00:00:00Z", nullptr));
  backend.adminInsert("app_versions", row(kPlatformName, 61, "2026-01-12T00:00:00Z", "Get it"));
  // The highest code and the latest time belong to another platform, so a read that forgot to
  // filter would return 99.
  backend.adminInsert("app_versions", row("android", 99, "2026-01-14T00:00:00Z", nullptr));
  // A row of another desktop is not this build's, however new.
  backend.adminInsert("app_versions", row(std::string_view(kPlatformName) == "windows" ? "linux" : "windows", 98,
                                          "2026-01-13T00:00:00Z", nullptr));
#if defined(__linux__)
  EXPECT_STREQ(kPlatformName, "linux");
#endif
  backend.adminInsert("app_versions", row(kPlatformName, 50, nullptr, nullptr));  // no time: last
  // Of this platform's rows 60, 61 and 50, the newest dated one is 61. Row 50 was inserted last
  // but has no time, so insertion order must not decide.
  auto latest = test::runTask(repository.getLatestVersion());
  ASSERT_TRUE(latest.ok()) << latest.failure().message;
  EXPECT_EQ(latest.value().versionCode, 61);
  EXPECT_EQ(latest.value().updateMessage, "Get it");

  // Without a connection the message starts differently from the one for an empty table, so the
  // two causes can be told apart.
  backend.stop();
  auto offline = test::runTask(repository.getLatestVersion());
  ASSERT_FALSE(offline.ok());
  EXPECT_EQ(offline.failure().message.rfind("An unexpected error occurred: ", 0), 0u) << offline.failure().message;
}
