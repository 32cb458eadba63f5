/*
 * Runs UserBloc over the real use case and repository, with only the remote source and the clock
 * replaced. An UpdateUserProfile event travels down that chain to the scripted source, and the
 * result comes back on two paths: states to the bloc's listener and, after a success, a
 * UserDataChangedEvent on the bus. Harness collects both in vectors, so a bloc test adds its
 * event, drains the event loop and only then looks at what arrived.
 */
#include <gtest/gtest.h>

#include "features/auth/domain/AuthEvents.h"
#include "features/profile/data/UserProfileRepositoryImpl.h"
#include "features/profile/presentation/UserBloc.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

// Answers with a scripted row or error and records what it was asked to store.
class ScriptedProfileSource final : public UserProfileRemoteDataSource {
 public:
  std::optional<UserModel> answer;
  std::string error = "No matching row (PGRST116)";
  std::vector<UserModel> sent;
  QCoro::Task<Result<UserModel>> updateUserProfile(UserModel user) override {
    sent.push_back(user);
    // A source with no answer set fails with the error text, so the failure test needs no setup of
    // its own.
    if (!answer) co_return Failure::server(error);
    const UserModel stored = *answer;
    co_return stored;
  }
};

UserEntity abebe() {
  UserEntity u;
  u.userId = "u-1";
  u.firstName = "Abebe";
  u.lastName = "Kebede";
  u.phone = "+251911000000";
  u.role = UserRole::manager;
  u.createdBy = "landlord-1";
  u.countryCode = "ET";
  return u;
}

struct Harness {
  std::shared_ptr<ScriptedProfileSource> source = std::make_shared<ScriptedProfileSource>();
  std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
  std::shared_ptr<UserBloc> bloc = std::make_shared<UserBloc>(
      std::make_shared<UpdateUserProfileUseCase>(std::make_shared<UserProfileRepositoryImpl>(source)), bus,
      std::make_shared<test::FakeClock>());
  std::vector<UserProfileState> states;
  std::vector<UserEntity> published;
  // Both callbacks hold this, so a Harness must stay where it was built. The subscriptions are
  // declared after the vectors they fill and are therefore destroyed before them.
  Subscription stateSub = bloc->listen([this](const UserProfileState& s) { states.push_back(s); });
  Subscription busSub = bus->on<UserDataChangedEvent>([this](const UserDataChangedEvent& e) { published.push_back(e.user); });
};

}  // namespace

TEST(UserBloc, ASuccessEmitsTheStoredRecordAndPublishesItOnce) {
  Harness h;
  UserEntity stored = abebe();
  stored.firstName = "Abebe B.";  // the backend's answer differs from what was sent
  h.source->answer = UserModel(stored);
  h.bloc->add(UpdateUserProfile{abebe()});
  test::drainEvents();
  ASSERT_EQ(h.states.size(), 2u);
  EXPECT_EQ(h.states[0], UserProfileState(UserProfileUpdating{}));
  EXPECT_EQ(h.states[1], UserProfileState(UserProfileUpdated{stored}));
  ASSERT_EQ(h.published.size(), 1u);
  EXPECT_EQ(h.published[0], stored);
}

TEST(UserBloc, AFailureIsExplainedAndNothingIsPublished) {
  Harness h;
  h.bloc->add(UpdateUserProfile{abebe()});
  test::drainEvents();
  ASSERT_EQ(h.states.size(), 2u);
  // The expected text is the source's default error behind a prefix that is added on the way up to
  // the state.
  EXPECT_EQ(h.states[1], UserProfileState(UserProfileUpdateFailed{"Failed to update profile: No matching row (PGRST116)"}));
  EXPECT_TRUE(h.published.empty());
}

TEST(UserBloc, TheUpdateBodyHoldsOnlyTheEditableFields) {
  const Json body = profileUpdateBody(abebe());
  // The whole text is compared, so key order counts too. The userId, role and createdBy that
  // abebe() sets must not appear.
  EXPECT_EQ(body.dump(), R"({"first_name":"Abebe","last_name":"Kebede","phone":"+251911000000","country_code":"ET"})");
  UserEntity noCountry = abebe();
  noCountry.countryCode.reset();
  EXPECT_TRUE(profileUpdateBody(noCountry)["country_code"].is_null());
}
