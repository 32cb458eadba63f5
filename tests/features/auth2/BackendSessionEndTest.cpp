#include "tests/features/auth2/AccountStandIn.h"

namespace tenvora::test {
namespace {

using namespace std::chrono_literals;

// A row watch that only records whether it runs.
class RecordingRowWatch final : public UserRealtimeListener {
 public:
  Broadcast<UserModel>& start(const std::string&) override {
    running = true;
    return rows;
  }
  void stop() override { running = false; }
  bool running = false;
  Broadcast<UserModel> rows;
};

struct SignedInBloc : AccountStandIn {
  local::LocalBackend::Account landlord = harness.landlord("owner@example.com");
  std::shared_ptr<RecordingRowWatch> watch = std::make_shared<RecordingRowWatch>();
  std::shared_ptr<AuthBloc> bloc = makeBloc(watch);
  SignedInBloc() {
    bloc->add(LoginRequested{landlord.email, landlord.password, false});
    EXPECT_TRUE(waitFor<AuthSuccess>());
    takeStates();
  }
  // A table read after the token expired: the client refreshes first.
  void readAfterExpiry() {
    clock->advance(2h);
    (void)runTask(client->rest().select(RestQuery("users")));
    drainEvents();
  }
};

TEST(BackendSessionEnd, ARefreshRefusedBehindAnyRequestEndsTheSessionOnce) {
  SignedInBloc s;
  s.harness.failNext("/auth/v1/token", local::FaultRule::Action::respond, 1, 400,
                     R"({"code":400,"error_code":"invalid_grant","msg":"Invalid Refresh Token: Refresh Token Not Found"})");
  s.readAfterExpiry();
  const auto expired = s.waitFor<AuthSessionExpired>();
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->message, "Your session has expired. Please log in again.");
  EXPECT_EQ(s.takeStates().size(), 1u);
  EXPECT_FALSE(s.watch->running);
  EXPECT_FALSE(s.bloc->sessionWatchRunning());
  EXPECT_FALSE(s.session->user());
}

TEST(BackendSessionEnd, ARefreshThatCannotReachTheServiceChangesNothing) {
  struct Case {
    const char* name;
    local::FaultRule::Action action;
    int status;
  };
  for (const Case c : {Case{"503", local::FaultRule::Action::respond, 503}, Case{"dropped", local::FaultRule::Action::drop, 0}}) {
    SignedInBloc s;
    s.harness.failNext("/auth/v1/token", c.action, -1, c.status);
    s.readAfterExpiry();
    const size_t before = s.http->sent.size();
    s.bloc->add(SessionRefreshRequested{});
    waitUntil([&] { return s.http->sent.size() >= before + 2; });  // the refresh, then the grace check's fetch
    drainEvents();
    EXPECT_TRUE(s.client->currentSession()) << c.name;
    EXPECT_TRUE(std::holds_alternative<AuthSuccess>(s.bloc->state())) << c.name;
    EXPECT_TRUE(s.watch->running) << c.name;
  }
}

TEST(BackendSessionEnd, ASignOutIsNotTakenForAnExpiry) {
  SignedInBloc s;
  s.bloc->add(LogoutRequested{false, std::nullopt});
  ASSERT_TRUE(s.waitFor<AuthUnauthenticated>());
  drainEvents();
  for (const auto& st : s.takeStates()) EXPECT_FALSE(std::holds_alternative<AuthSessionExpired>(st));
}

}  // namespace
}  // namespace tenvora::test
