#include "features/profile/data/UserProfileRemoteDataSourceImpl.h"
#include "features/profile/data/UserProfileRepositoryImpl.h"
#include "features/profile/presentation/UserBloc.h"
#include "tests/features/auth2/AccountStandIn.h"

namespace tenvora::test {
namespace {

namespace keys = session_keys;

class ProfileSession : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = s.harness.landlord("owner@example.com");
    bloc = s.makeBloc();
    bloc->add(LoginRequested{owner.email, owner.password, false});
    ASSERT_TRUE(s.waitFor<AuthSuccess>());
    // Takes the sign-in's states away, so that the AuthSuccess awaited after a save is the one the
    // save caused.
    s.takeStates();
    userBloc = std::make_shared<UserBloc>(
        std::make_shared<UpdateUserProfileUseCase>(std::make_shared<UserProfileRepositoryImpl>(
            std::make_shared<UserProfileRemoteDataSourceImpl>(s.client))),
        s.bus, s.clock);
    profileSub = userBloc->listen([this](const UserProfileState& st) { profile.push_back(st); });
  }
  void TearDown() override {
    bloc->close();
    userBloc->close();
    drainEvents();
  }
  Json usersRow() {
    for (const auto& row : s.harness.backend().adminRows("users")) {
      if (row["user_id"] == owner.userId) return row;
    }
    // A null Json stands for "no such row".
    return Json();
  }
  HttpRequest lastUsersUpdate() const {
    // Searches from the newest request back, so that the last update of the users table is found.
    // Without one the result is an empty request.
    for (auto it = s.http->sent.rbegin(); it != s.http->sent.rend(); ++it) {
      if (it->method == "PATCH" && it->url.find("/rest/v1/users") != std::string::npos) return *it;
    }
    return {};
  }

  AccountStandIn s;
  local::LocalBackend::Account owner;
  std::shared_ptr<AuthBloc> bloc;
  std::shared_ptr<UserBloc> userBloc;
  Subscription profileSub;
  std::vector<UserProfileState> profile;
};

TEST_F(ProfileSession, ASavedProfileReachesTheStoredSession) {
  UserEntity edited = *s.session->user();
  edited.firstName = "Almaz";
  edited.phone = "+251911222333";
  userBloc->add(UpdateUserProfile{edited});
  // A save gives two states, and the second, profile[1], is the outcome.
  ASSERT_TRUE(waitUntil([&] { return profile.size() == 2; }));
  ASSERT_TRUE(std::holds_alternative<UserProfileUpdated>(profile[1]));
  // Compares the whole body, so a fifth field, such as the role or the e-mail, would fail here
  // too.
  EXPECT_EQ(Json::parse(lastUsersUpdate().body).dump(),
            R"({"first_name":"Almaz","last_name":"User","phone":"+251911222333","country_code":"ET"})");

  const auto success = s.waitFor<AuthSuccess>();
  ASSERT_TRUE(success);
  EXPECT_EQ(success->user.firstName, "Almaz");
  EXPECT_EQ(UserModel::parse(*s.stored(keys::userData)).value().phone, "+251911222333");
}

TEST_F(ProfileSession, AProfileSaveCannotUndoABlock) {
  // Changes the row behind the application's back, so the session's copy of the user is out of
  // date from here on.
  s.harness.backend().adminUpdate("users", owner.userId, Json{{"is_blocked", true}, {"blocked_reason", "Unpaid rent"}});
  UserEntity edited = *s.session->user();  // still says not blocked
  edited.firstName = "Almaz";
  edited.isBlocked = false;
  edited.blockedReason.reset();
  edited.role = UserRole::landlord;
  userBloc->add(UpdateUserProfile{edited});
  ASSERT_TRUE(waitUntil([&] { return profile.size() == 2; }));

  const std::string body = lastUsersUpdate().body;
  EXPECT_EQ(body.find("is_blocked"), std::string::npos) << body;
  EXPECT_EQ(body.find("blocked_reason"), std::string::npos) << body;
  // A blocked user writes nothing: the save fails and the row keeps its block and its name.
  EXPECT_TRUE(std::holds_alternative<UserProfileUpdateFailed>(profile[1]));
  EXPECT_EQ(usersRow()["is_blocked"], true);
  EXPECT_EQ(usersRow()["blocked_reason"], "Unpaid rent");
  EXPECT_EQ(usersRow()["first_name"], "Test");
}

}  // namespace
}  // namespace tenvora::test
