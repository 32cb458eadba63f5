#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include <optional>

#include "core/backend/BackendClient.h"
#include "core/backend/http/NetworkHttpClient.h"
#include "tests/support/EventLoop.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {

QCoro::Task<> selectInto(RestClient& rest, std::optional<BackendResult<Json>>& out) {
  RestQuery query("ads");
  out.emplace(co_await rest.select(std::move(query)));
}

// A main client of its own network client, aimed at a server that accepts and never answers.
std::shared_ptr<BackendClient> clientOf(const QTcpServer& silent) {
  BackendConfig config;
  config.url = "http://127.0.0.1:" + std::to_string(silent.serverPort());
  config.anonKey = "anon";
  return std::make_shared<BackendClient>(config, std::make_shared<NetworkHttpClient>());
}

}  // namespace

// A request whose client goes while it waits must end: otherwise its coroutine frames, and every
// caller awaiting them, stay suspended for good.
TEST(NetworkHttpClient, ARequestOpenWhenItsClientGoesEndsAsACancelledFailure) {
  struct Case {
    const char* what;
    bool connected;
    bool refreshFirst;  // the session is due, so the request waits for its refresh
  };
  const Case cases[] = {{"not yet sent", false, false},
                        {"sent, no answer yet", true, false},
                        {"waiting for the session's refresh", true, true}};
  for (const Case& c : cases) {
    QTcpServer silent;  // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto client = clientOf(silent);
    if (c.refreshFirst) {
      AuthSession due;
      due.accessToken = "access";
      due.refreshToken = "refresh";
      due.user.id = "u1";
      client->restoreSession(due);
    }

    std::optional<BackendResult<Json>> got;
    QCoro::Task<> pending = selectInto(client->rest(), got);
    if (c.connected) { ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); })) << c.what; }
    EXPECT_FALSE(pending.isReady()) << c.what;

    client.reset();
    ASSERT_TRUE(pending.isReady()) << c.what;
    ASSERT_TRUE(got.has_value()) << c.what;
    ASSERT_FALSE(got->ok()) << c.what;
    EXPECT_TRUE(got->error().isNetwork()) << c.what;
    EXPECT_EQ(got->error().toFailure().kind, FailureKind::network) << c.what;
    EXPECT_NE(got->error().message.find("cancelled"), std::string::npos) << got->error().toString();
    drainEvents();
  }
}

// Requests queued behind a refresh in flight wait on its gate, not on the network: they too must end
// when the client goes.
TEST(NetworkHttpClient, RequestsWaitingBehindARefreshEndWhenTheirClientGoes) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  auto client = clientOf(silent);
  AuthSession due;
  due.accessToken = "access";
  due.refreshToken = "refresh";
  due.user.id = "u1";
  client->restoreSession(due);

  std::optional<BackendResult<Json>> first, second, third;
  QCoro::Task<> refreshing = selectInto(client->rest(), first);
  ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
  QCoro::Task<> behind = selectInto(client->rest(), second);
  QCoro::Task<> alsoBehind = selectInto(client->rest(), third);
  drainEvents();
  EXPECT_FALSE(behind.isReady());

  client.reset();
  ASSERT_TRUE(waitUntil([&] { return behind.isReady() && alsoBehind.isReady(); }));
  for (const auto* got : {&first, &second, &third}) {
    ASSERT_TRUE(got->has_value());
    ASSERT_FALSE((*got)->ok());
    EXPECT_TRUE((*got)->error().isNetwork()) << (*got)->error().toString();
  }
}

// A detached caller waiting on the stand-in can hold the client itself (here through its backend
// client), so only the open request keeps it: when the stand-in goes, the wait ends and the client
// is freed.
TEST(NetworkHttpClient, AWaitThatHoldsItsClientEndsWhenTheStandInGoes) {
  auto harness = std::make_unique<local::LocalBackendHarness>();
  harness->delay("/rest/v1/ads", std::chrono::hours(1));
  const std::weak_ptr<HttpClient> http = harness->http();
  std::optional<BackendResult<Json>> got;
  [](std::shared_ptr<BackendClient> client, std::optional<BackendResult<Json>>& out) -> QCoro::Task<> {
    co_await selectInto(client->rest(), out);
  }(harness->makeClient(), got);
  ASSERT_TRUE(waitUntil([&] { return harness->backend().requestCount() == 1; }));
  EXPECT_FALSE(got.has_value());

  harness.reset();
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->ok());
  EXPECT_TRUE(http.expired());
}

// Cancelling the open requests leaves the client working.
TEST(NetworkHttpClient, CancellingOpenRequestsLeavesLaterSendsWorking) {
  local::LocalBackendHarness harness;
  auto client = harness.makeClient();
  harness.delay("/rest/v1/ads", std::chrono::hours(1), 1);
  std::optional<BackendResult<Json>> first, second;
  QCoro::Task<> held = selectInto(client->rest(), first);
  ASSERT_TRUE(waitUntil([&] { return harness.backend().requestCount() == 1; }));
  std::static_pointer_cast<NetworkHttpClient>(harness.http())->cancelOpenRequests();
  ASSERT_TRUE(held.isReady());
  EXPECT_NE(first->error().message.find("cancelled"), std::string::npos) << first->error().toString();
  QCoro::Task<> later = selectInto(client->rest(), second);
  ASSERT_TRUE(waitUntil([&] { return later.isReady(); }));
  EXPECT_TRUE(second->ok()) << second->error().toString();
}

// What the application's end runs: a client still held then (by a process-wide object) ends its
// open requests and frees its network manager, and sends nothing more.
TEST(NetworkHttpClient, ClosingEveryLiveClientEndsTheirRequestsAndLaterSends) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  auto client = clientOf(silent);
  std::optional<BackendResult<Json>> open, later;
  QCoro::Task<> pending = selectInto(client->rest(), open);
  ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));

  NetworkHttpClient::closeAll();
  ASSERT_TRUE(pending.isReady());
  EXPECT_NE(open->error().message.find("cancelled"), std::string::npos) << open->error().toString();
  QCoro::Task<> after = selectInto(client->rest(), later);
  ASSERT_TRUE(after.isReady());
  EXPECT_NE(later->error().message.find("cancelled"), std::string::npos) << later->error().toString();
}

// Closing a client resumes its callers, and a caller may hold the only reference to that client or
// to another live one: both go during the close (the sanitizer caught a close of a freed client).
TEST(NetworkHttpClient, ClosingEveryLiveClientSurvivesCallersThatFreeClients) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  auto a = std::make_shared<NetworkHttpClient>();
  auto b = std::make_shared<NetworkHttpClient>();
  const std::weak_ptr<NetworkHttpClient> weakA = a, weakB = b;
  bool ended = false;
  [](std::shared_ptr<NetworkHttpClient> sender, [[maybe_unused]] std::shared_ptr<NetworkHttpClient> kept, quint16 port,
     bool& done) -> QCoro::Task<> {
    HttpRequest request;
    request.method = "GET";
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    (void)co_await sender->send(std::move(request));
    done = true;
  }(std::move(a), std::move(b), silent.serverPort(), ended);
  ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));

  NetworkHttpClient::closeAll();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(weakA.expired());
  EXPECT_TRUE(weakB.expired());
}

// Cancelling is only for a client that goes: a transfer time-out still reads as one.
TEST(NetworkHttpClient, ATransferTimeOutStaysATimeOut) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  NetworkHttpClient http;
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/x";
  request.timeout = std::chrono::milliseconds(50);
  const HttpResponse response = runTask(http.send(request));
  EXPECT_EQ(response.error, HttpErrorKind::timeout) << response.errorMessage;
}
