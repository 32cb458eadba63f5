/*
 * Follows a session token that a service refuses: the error is recognised, the token is refreshed
 * once, and the request is sent again. A client with a standing clock talks to the loopback
 * backend through a counting HTTP layer, so the tests can tell how many exchanges and resends took
 * place. The session has to be copied into that client before the backend clock moves on, because
 * the gap between the two clocks is what produces the refusal. Further tests cover a second
 * refusal, a failing refresh and a realtime channel.
 */
#include <QCoroTimer>

#include "core/backend/realtime/RealtimeClient.h"
#include "tests/core/backend/Loopback.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {

// Counts the token exchanges and the requests under one path on their way to the stand-in.
class CountingHttp final : public HttpClient {
 public:
  explicit CountingHttp(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    // Counted on the way out, so an exchange that fails or is dropped counts too.
    if (request.url.find("grant_type=refresh_token") != std::string::npos) ++refreshes;
    // An empty string is found in every URL, so without the first test an unset filter would count
    // all requests.
    if (!watched.empty() && request.url.find(watched) != std::string::npos) ++watchedRequests;
    // The local copy lives in the coroutine frame and keeps the inner client alive while the send
    // is suspended, even if this object goes away.
    const auto inner = inner_;
    co_return co_await inner->send(std::move(request));
  }
  int refreshes = 0;
  std::string watched;
  int watchedRequests = 0;

 private:
  std::shared_ptr<HttpClient> inner_;
};

HttpResponse answer(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// The session of `client`, kept by a client whose clock stands still: it never refreshes before a
// request, so the stand-in (whose clock moves on) refuses its expired token.
class RefusedToken : public Loopback {
 protected:
  // The base SetUp comes first, since harness and client are used right after it. The counting
  // layer wraps the harness transport, so the stale client's requests pass through the counters.
  void SetUp() override {
    Loopback::SetUp();
    http = std::make_shared<CountingHttp>(harness->http());
    stale = std::make_shared<BackendClient>(harness->config(), http, frozen);
    stale->restoreSession(*client->currentSession());
    clock->advance(std::chrono::hours(2));
  }
  // Starts at the same moment as the shared clock but is a separate object, so advancing that one
  // leaves this one behind.
  std::shared_ptr<FakeClock> frozen = std::make_shared<FakeClock>(clock->nowUtc());
  std::shared_ptr<CountingHttp> http;
  std::shared_ptr<BackendClient> stale;
};

}  // namespace

// The status alone does not decide. A REST 401 counts for a JWT error but not for a wrong API key,
// and a storage 403 counts for a bad signature but not for a row-level security message. Storage
// may even answer 400 for an expired token, which still counts.
TEST(SessionTokenRefusal, OneRecogniserForEveryServiceAndNothingElse) {
  struct Case {
    const char* name;
    BackendService service;
    bool authService;
    int status;
    const char* body;
    bool refused;
  };
  const Case cases[] = {
      {"rest expired", BackendService::rest, false, 401, R"({"code":"PGRST301","message":"JWT expired"})", true},
      {"rest bad signature", BackendService::rest, false, 401,
       R"({"code":"PGRST301","message":"JWSError JWSInvalidSignature"})", true},
      {"rest newer code", BackendService::rest, false, 401, R"({"code":"PGRST303","message":"JWT expired"})", true},
      {"rest row rights", BackendService::rest, false, 403, R"({"code":"42501","message":"row-level security"})", false},
      {"rest wrong api key", BackendService::rest, false, 401, R"({"message":"Invalid API key"})", false},
      {"function 401", BackendService::functions, false, 401, R"({"error":"JWT expired"})", true},
      {"function 403", BackendService::functions, false, 403, R"({"error":"Only landlords"})", false},
      {"storage token", BackendService::storage, false, 403,
       R"({"statusCode":"403","error":"Unauthorized","message":"JWSError JWSInvalidSignature"})", true},
      {"storage hosted 400", BackendService::storage, false, 400,
       R"({"statusCode":"403","error":"Unauthorized","message":"jwt expired"})", true},
      {"storage row rights", BackendService::storage, false, 403,
       R"({"statusCode":"403","error":"Unauthorized","message":"new row violates row-level security policy"})", false},
      {"auth bad jwt", BackendService::auth, true, 403, R"({"code":403,"error_code":"bad_jwt","msg":"invalid JWT"})", true},
      {"auth bad password", BackendService::auth, true, 400,
       R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})", false},
  };
  for (const auto& c : cases) {
    // The authService flag chooses how the body is parsed, while the service passed on the next
    // line chooses the rule for judging it.
    const auto error = BackendError::fromResponse(answer(c.status, c.body), c.authService);
    EXPECT_EQ(error.refusesSessionToken(c.service), c.refused) << c.name;
  }
  // A channel refusal is built from a message without an HTTP status, so its text has to tell a
  // bad token from a bad subscription.
  EXPECT_TRUE(BackendError::channelRefusal("Invalid or expired token").refusesSessionToken(BackendService::realtime));
  EXPECT_FALSE(BackendError::channelRefusal("Unable to subscribe to changes with given parameters: no such table")
                   .refusesSessionToken(BackendService::realtime));
  EXPECT_FALSE(BackendError::network("connection refused").refusesSessionToken(BackendService::rest));
}

TEST_F(RefusedToken, EveryRequestKindIsResentOnceAfterOneRefresh) {
  const std::string before = stale->currentSession()->accessToken;
  auto rows = runTask(stale->rest().select(RestQuery("users")));
  ASSERT_TRUE(rows.ok()) << rows.error().toString();
  EXPECT_EQ(http->refreshes, 1);
  EXPECT_NE(stale->currentSession()->accessToken, before);

  // Each of the other kinds meets its own refusal after a new expiry.
  const auto expireAgain = [&] {
    stale->restoreSession(*stale->currentSession());
    clock->advance(std::chrono::hours(2));
  };
  expireAgain();
  auto config = runTask(stale->rest().rpc("get_refresh_config", Json::object(), ReadShape::singleObject));
  EXPECT_TRUE(config.ok()) << config.error().toString();
  expireAgain();
  auto function = runTask(stale->invokeFunction("change-email", Json::object()));
  ASSERT_TRUE(function.ok());
  // The function result carries its own HTTP status, so it is checked besides ok().
  EXPECT_NE(function.value().status, 401);
  expireAgain();
  auto stored = runTask(stale->storage().upload("property-files", "properties/p1/a.jpg", "jpeg"));
  EXPECT_TRUE(stored.ok()) << stored.error().toString();
  expireAgain();
  auto me = runTask(stale->fetchUser());
  ASSERT_TRUE(me.ok()) << me.error().toString();
  EXPECT_EQ(me.value().id, owner.userId);
  // One refresh for the first select and one for each of the four requests after expireAgain: 1 +
  // 4 = 5.
  EXPECT_EQ(http->refreshes, 5);
}

TEST_F(RefusedToken, TenRefusalsAtOnceShareOneRefresh) {
  int done = 0;
  int succeeded = 0;
  // The client and the counters are passed as parameters, so the coroutine does not depend on
  // captures stored in the lambda object. The references must stay valid until the coroutine ends.
  auto one = [](BackendClient& c, int& done, int& ok) -> QCoro::Task<> {
    auto r = co_await c.rest().select(RestQuery("users"));
    ok += r.ok();
    ++done;
  };
  // QCoro tasks start at once and run on after the Task object is dropped, so all ten selects are
  // under way before the wait below begins.
  for (int i = 0; i < 10; ++i) (void)one(*stale, done, succeeded);
  ASSERT_TRUE(waitUntil([&] { return done == 10; }));
  EXPECT_EQ(succeeded, 10);
  EXPECT_EQ(http->refreshes, 1);
}

// This client shares the backend's clock and its token has not expired; the refusals come from the
// fault rule. The first 401 leads to a refresh and a resend, and the second is handed to the
// caller. A third attempt would find the two faults used up and succeed, which the checks would
// catch.
TEST_F(Loopback, ARefusedRetryIsAnsweredNotRepeated) {
  auto http = std::make_shared<CountingHttp>(harness->http());
  http->watched = "/rest/v1/users";
  BackendClient c(harness->config(), http, clock);
  c.restoreSession(*client->currentSession());
  harness->failNext("/rest/v1/users", local::FaultRule::Action::respond, 2, 401,
                    R"({"code":"PGRST301","message":"JWSError JWSInvalidSignature","details":null,"hint":null})");
  auto r = runTask(c.rest().select(RestQuery("users")));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "PGRST301");
  EXPECT_EQ(http->refreshes, 1);
  EXPECT_EQ(http->watchedRequests, 2);
  ASSERT_TRUE(c.currentSession().has_value());  // the refresh itself worked
}

// A 503 or a dropped connection says nothing about the refresh token, so the session stays. An
// invalid_grant answer means the token is no longer accepted, and the session ends.
TEST_F(RefusedToken, AFailedRefreshAnswersTheRefusalAndOnlyARefusedOneEndsTheSession) {
  struct Case {
    const char* name;
    local::FaultRule::Action action;
    int status;
    const char* body;
    bool signedIn;
  };
  const Case cases[] = {
      {"refresh 503", local::FaultRule::Action::respond, 503, R"({"message":"unavailable"})", true},
      {"refresh dropped", local::FaultRule::Action::drop, 0, "", true},
      {"refresh refused", local::FaultRule::Action::respond, 400,
       R"({"code":400,"error_code":"invalid_grant","msg":"Invalid Refresh Token: Refresh Token Not Found"})", false},
  };
  // Copied before the loop because a refused refresh clears the client's session. Each case then
  // starts from the same expired token.
  const AuthSession kept = *stale->currentSession();
  for (const auto& c : cases) {
    stale->restoreSession(kept);
    harness->failNext("/auth/v1/token", c.action, -1, c.status, c.body);
    auto r = runTask(stale->rest().select(RestQuery("users")));
    ASSERT_FALSE(r.ok()) << c.name;
    // The caller sees the 401 of its own request, not the 503 or 400 of the refresh behind it.
    EXPECT_EQ(r.error().status, 401) << c.name;
    EXPECT_EQ(stale->currentSession().has_value(), c.signedIn) << c.name;
    harness->backend().clearFaults();
  }
}

TEST_F(RefusedToken, AChannelRefusedForItsTokenRefreshesBeforeItJoinsAgain) {
  RealtimeOptions options;
  options.reconnectDelays = {std::chrono::milliseconds(10)};
  auto& realtime = stale->realtime(options);
  std::vector<ChannelStatus> statuses;
  const auto join = [&] {
    auto channel = realtime.channel("public:users:id=eq." + owner.userId);
    channel->onRowChange(RowChangeEvent::update, "public", "users", "user_id=eq." + owner.userId, [](const RowChange&) {});
    channel->subscribe([&](ChannelStatus s, std::optional<std::string>) { statuses.push_back(s); });
    return channel;
  };
  auto first = join();
  ASSERT_TRUE(waitUntil([&] { return !statuses.empty(); }));
  EXPECT_EQ(statuses.back(), ChannelStatus::channelError);
  // The refusal is merely reported at this point; the refresh is left to the next join.
  EXPECT_EQ(http->refreshes, 0);
  realtime.removeChannel(first);  // the owner rejoins with a new channel of the same name

  auto second = join();
  ASSERT_TRUE(waitUntil([&] { return second->isSubscribed(); }));
  EXPECT_EQ(http->refreshes, 1);
  // The callbacks write into the local statuses by reference, so realtime is stopped here while
  // that vector still exists.
  realtime.stop();
}
