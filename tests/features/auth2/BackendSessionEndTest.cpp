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

// How a background refresh ends for each answer: only a refusal of the refresh token itself ends the session at
// once; anything else keeps the user signed in and tries again after a doubling wait, the grace period deciding.
TEST(BackendSessionEnd, OnlyARefusedRefreshTokenEndsTheSessionAtOnce) {
  struct Case {
    const char* name;
    const char* path;
    int status;
    const char* body;
    bool ends;
  };
  const Case cases[] = {
      {"400 invalid_grant", "/auth/v1/token", 400,
       R"({"code":400,"error_code":"invalid_grant","msg":"Invalid Refresh Token: Refresh Token Not Found"})", true},
      {"refresh token already used", "/auth/v1/token", 400,
       R"({"code":400,"error_code":"refresh_token_already_used","msg":"Invalid Refresh Token: Already Used"})", true},
      {"429", "/auth/v1/token", 429,
       R"({"code":429,"error_code":"over_request_rate_limit","msg":"Request rate limit reached"})", false},
      {"another 4xx", "/auth/v1/token", 422, R"({"code":422,"error_code":"validation_failed","msg":"Unprocessable"})",
       false},
      {"an answer that does not parse", "/auth/v1/token", 200, "<html>proxy</html>", false},
      {"users row 403", "/rest/v1/users", 403,
       R"({"code":"42501","message":"permission denied for table users","details":null,"hint":null})", false},
      {"users row missing", "/rest/v1/users", 406,
       R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":null,"hint":null})",
       false},
  };
  for (const auto& c : cases) {
    SignedInBloc s;
    s.harness.failNext(c.path, local::FaultRule::Action::respond, -1, c.status, c.body);
    const size_t sentBefore = s.http->sent.size();
    s.bloc->add(SessionRefreshRequested{});
    if (c.ends) {
      const auto expired = s.waitFor<AuthSessionExpired>();
      ASSERT_TRUE(expired) << c.name;
      EXPECT_EQ(expired->message, "Your session has expired. Please log in again.") << c.name;
      EXPECT_FALSE(s.session->user()) << c.name;
      EXPECT_FALSE(s.bloc->sessionWatchRunning()) << c.name;
      EXPECT_FALSE(s.bloc->refreshRetryAt()) << c.name;
      continue;
    }
    const DateTime failedAt = s.clock->nowUtc();
    // The grace check after the failure reads the server's time once more (a refresh that got its token read it
    // before the "users" row).
    const std::size_t configReads = std::string(c.path) == "/rest/v1/users" ? 2 : 1;
    ASSERT_TRUE(waitUntil([&] {
      std::size_t n = 0;
      for (std::size_t i = sentBefore; i < s.http->sent.size(); ++i)
        n += s.http->sent[i].url.find("get_refresh_config") != std::string::npos;
      return s.bloc->refreshRetryAt().has_value() && n >= configReads;
    })) << c.name;
    drainEvents();
    EXPECT_EQ(*s.bloc->refreshRetryAt(), failedAt.add(AuthBloc::kRefreshRetryFirst)) << c.name;
    EXPECT_TRUE(std::holds_alternative<AuthSuccess>(s.bloc->state())) << c.name;
    EXPECT_TRUE(s.session->user()) << c.name;
    EXPECT_TRUE(s.client->currentSession()) << c.name;
    EXPECT_TRUE(s.watch->running) << c.name;
    for (const auto& st : s.takeStates()) EXPECT_FALSE(std::holds_alternative<AuthSessionExpired>(st)) << c.name;

    // A tick before the wait is up asks nothing; once it is up, the refresh goes again and the wait doubles.
    s.clock->advance(AuthBloc::kRefreshRetryFirst - 1s);
    s.bloc->onSessionTick();
    drainEvents();
    EXPECT_EQ(*s.bloc->refreshRetryAt(), failedAt.add(AuthBloc::kRefreshRetryFirst)) << c.name;
    s.clock->advance(1s);
    s.bloc->onSessionTick();
    ASSERT_TRUE(waitUntil([&] {
      return s.bloc->refreshRetryAt() && *s.bloc->refreshRetryAt() == s.clock->nowUtc().add(2 * AuthBloc::kRefreshRetryFirst);
    })) << c.name;

    // The backend answers again: the next retry refreshes and no retry waits any more.
    s.harness.backend().clearFaults();
    s.clock->advance(2 * AuthBloc::kRefreshRetryFirst);
    s.bloc->onSessionTick();
    ASSERT_TRUE(waitUntil([&] { return !s.bloc->refreshRetryAt().has_value(); })) << c.name;
    drainEvents();
    EXPECT_TRUE(std::holds_alternative<AuthSuccess>(s.bloc->state())) << c.name;
    EXPECT_TRUE(s.client->currentSession()) << c.name;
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
