// No caller holds the stand-in for everyone: half-sent requests end at their deadline (by the test's clock),
// connections, bodies in flight and channels per socket are capped, and a removal names at most 1,000 paths.
#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

#include "tests/support/RawHttpExchange.h"
#include "tests/tools/local_backend/StandIn.h"
#include "tools/local_backend/StorageService.h"

using namespace tenvora;
using namespace tenvora::test;
using namespace std::chrono_literals;

namespace {
// One raw connection to the stand-in, collecting what it answers.
class Peer {
 public:
  // From a loopback source address of its own (127.0.0.2, ...) when one is given: another caller.
  explicit Peer(quint16 port, const QString& source = {}) {
    if (!source.isEmpty()) socket_.bind(QHostAddress(source), 0);
    socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
    // A refused connection may be answered and closed before this side sees it connected.
    waitUntil([&] {
      answer_ += socket_.readAll();
      return socket_.state() == QAbstractSocket::ConnectedState || socket_.state() == QAbstractSocket::UnconnectedState;
    });
  }
  void send(const std::string& bytes) {
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_.flush();
    drain();
  }
  // Lets both sides take what is on the wire.
  void drain() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      answer_ += socket_.readAll();
    }
  }
  // The status of the first answer, 0 while none came.
  int status() {
    drain();
    const QList<QByteArray> line = answer_.left(answer_.indexOf("\r\n")).split(' ');
    return line.size() > 1 ? line[1].toInt() : 0;
  }
  bool closed() {
    drain();
    return socket_.state() == QAbstractSocket::UnconnectedState;
  }
  // Waits (real time, loopback only) for the server to end the connection.
  bool closedSoon() {
    return waitUntil([&] {
      answer_ += socket_.readAll();
      return socket_.state() == QAbstractSocket::UnconnectedState;
    }, 3000);
  }
  std::string answer() const { return answer_.toStdString(); }

 private:
  QTcpSocket socket_;
  QByteArray answer_;
};

std::string head(const std::string& method, const std::string& target, const std::string& key, size_t length,
                 bool close = false) {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + key +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n" +
         (close ? "Connection: close\r\n" : "") + "\r\n";
}

struct Served {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<local::LocalBackend> backend;
  explicit Served(local::LocalBackendOptions options = {}) {
    options.connectionClock = clock;
    options.printMail = false;
    backend = std::make_unique<local::LocalBackend>(options);
    backend->start();
  }
  // A read anyone may make; closed after its answer unless kept alive.
  std::string get(bool keepAlive = false) const {
    return head("GET", "/rest/v1/app_versions?select=id", backend->anonKey(), 0, !keepAlive);
  }
  // Moves the clock and lets the stand-in look for stalled connections.
  void after(std::chrono::milliseconds d) {
    clock->advance(d);
    backend->dropStalledConnections();
  }
};
}  // namespace

TEST(StaysUp, HalfSentRequestsEndAtTheirDeadlineAndOnlyThen) {
  // What a caller sends, in steps with the time between them; then whether it was answered 408, closed without
  // a word (an idle keep-alive), or is still open.
  enum class End { timedOut, closedQuietly, open };
  struct Step {
    std::chrono::milliseconds wait;
    std::string bytes;
  };
  struct Row {
    std::string name;
    std::vector<Step> steps;
    End end;
  };
  Served s;
  const std::string key = s.backend->anonKey();
  const std::string body = R"({"email":"a@example.com"})";
  const std::string post = head("POST", "/functions/v1/forgot-password", key, body.size());
  const std::string get = s.get(true);
  const Row rows[] = {
      {"nothing sent for 10 s", {{10s, ""}}, End::open},
      {"nothing sent for 11 s", {{11s, ""}}, End::closedQuietly},
      {"half a head, 9 s", {{0s, get.substr(0, 20)}, {9s, ""}}, End::open},
      {"half a head, 11 s", {{0s, get.substr(0, 20)}, {11s, ""}}, End::timedOut},
      // The head's deadline runs from its first byte: a byte now and then does not keep it open.
      {"a head trickled over 12 s",
       {{0s, get.substr(0, 10)}, {4s, get.substr(10, 10)}, {4s, get.substr(20, 10)}, {4s, ""}},
       End::timedOut},
      {"a body that stops for 11 s", {{0s, post + body.substr(0, 5)}, {11s, ""}}, End::timedOut},
      // A body that keeps moving is waited for, up to the whole request's deadline.
      {"a body that moves every 8 s", {{0s, post + body.substr(0, 5)}, {8s, body.substr(5, 5)}, {8s, ""}}, End::open},
      {"a body trickled a byte every 8 s for 64 s",
       {{0s, post + body.substr(0, 1)}, {8s, body.substr(1, 1)}, {8s, body.substr(2, 1)}, {8s, body.substr(3, 1)},
        {8s, body.substr(4, 1)}, {8s, body.substr(5, 1)}, {8s, body.substr(6, 1)}, {8s, body.substr(7, 1)},
        {8s, body.substr(8, 1)}},
       End::timedOut},
      {"a websocket handshake begun, 11 s", {{0s, "GET /realtime/v1/websocket?apikey="}, {11s, ""}}, End::timedOut},
      // After an answer the connection idles, and idles out.
      {"a keep-alive idle 11 s after an answer", {{0s, get}, {11s, ""}}, End::closedQuietly},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Peer peer(s.backend->port());
    ASSERT_TRUE(waitUntil([&] { return s.backend->openConnectionCount() == 1; }));
    const bool answeredFirst = row.steps.front().bytes == get;
    for (const auto& step : row.steps) {
      s.after(step.wait);
      if (!step.bytes.empty()) peer.send(step.bytes);
    }
    s.backend->dropStalledConnections();
    switch (row.end) {
      case End::open:
        EXPECT_FALSE(peer.closed());
        EXPECT_EQ(peer.status(), 0) << peer.answer();
        break;
      case End::timedOut:
        EXPECT_TRUE(peer.closedSoon());
        EXPECT_EQ(peer.status(), 408) << peer.answer();
        break;
      case End::closedQuietly:
        EXPECT_TRUE(peer.closedSoon());
        EXPECT_EQ(peer.status(), answeredFirst ? 200 : 0) << peer.answer();
        break;
    }
    // Whatever one caller did, the next is served.
    EXPECT_EQ(rawHttpExchange(s.backend->port(), s.get()).first, 200);
    s.backend->stop();
    s.backend->start();
    ASSERT_TRUE(waitUntil([&] { return s.backend->openConnectionCount() == 0; }));
  }
}

TEST(StaysUp, ConnectionsAndBodiesInFlightAreCappedAndFreedAgain) {
  local::LocalBackendOptions options;
  options.limits.maxConnections = 3;
  options.limits.maxPendingBodyBytes = 1000;
  Served s(options);
  const std::string key = s.backend->anonKey();
  const quint16 port = s.backend->port();
  std::vector<std::unique_ptr<Peer>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<Peer>(port));
  ASSERT_TRUE(waitUntil([&] { return s.backend->openConnectionCount() == 3; }));
  // One more is answered at once and closed, and nothing it sends is kept.
  Peer extra(port);
  EXPECT_TRUE(extra.closedSoon());
  EXPECT_EQ(extra.status(), 503) << extra.answer();
  // A held connection that goes frees its place.
  held.pop_back();
  ASSERT_TRUE(waitUntil([&] { return s.backend->openConnectionCount() == 2; }));
  EXPECT_EQ(rawHttpExchange(port, s.get()).first, 200);

  // Bodies announced and not yet sent count against one budget for all connections.
  const std::string path = "/rest/v1/app_versions";
  held[0]->send(head("POST", path, key, 800) + "{");
  Peer second(port);
  second.send(head("POST", path, key, 800) + "{");
  EXPECT_TRUE(second.closedSoon());
  EXPECT_EQ(second.status(), 503) << second.answer();
  // Once the first body is done (answered in full), the budget is free again.
  held[0]->send(std::string(798, ' ') + "}");
  EXPECT_NE(held[0]->status(), 0) << held[0]->answer();
  ASSERT_TRUE(waitUntil([&] { return s.backend->openConnectionCount() == 2; }));
  const int status = rawHttpExchange(port, head("POST", path, key, 802, true) + "{" + std::string(800, ' ') + "}").first;
  EXPECT_NE(status, 503);
  EXPECT_NE(status, 0);
}

TEST(StaysUp, OneCallerHoldsOnlyItsShareOfConnectionsAndRealtimeSockets) {
  local::LocalBackendOptions options;
  options.limits.maxConnectionsPerCaller = 2;
  options.maxRealtimeSocketsPerCaller = 2;
  Served s(options);
  const quint16 port = s.backend->port();
  std::vector<std::unique_ptr<Peer>> held;
  for (int i = 0; i < 2; ++i) held.push_back(std::make_unique<Peer>(port, QStringLiteral("127.0.0.2")));
  ASSERT_TRUE(waitUntil([&] { return s.backend->openConnectionCount() == 2; }));
  Peer extra(port, QStringLiteral("127.0.0.2"));
  EXPECT_TRUE(extra.closedSoon());
  EXPECT_EQ(extra.status(), 503) << extra.answer();
  // Another caller is served meanwhile.
  EXPECT_EQ(rawHttpExchange(port, s.get()).first, 200);

  // Realtime: two sockets of one caller, a third refused at its handshake, another caller's taken.
  RawSocket first(s.backend->config(), "1.0.0"), second(s.backend->config(), "1.0.0");
  ASSERT_TRUE(first.connected() && second.connected());
  RawSocket third(s.backend->config(), "1.0.0");
  EXPECT_FALSE(third.connected());
  const std::string upgrade = "GET /realtime/v1/websocket?apikey=" + s.backend->anonKey() +
                              "&vsn=1.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  Peer otherCaller(port, QStringLiteral("127.0.0.3"));
  otherCaller.send(upgrade);
  ASSERT_TRUE(waitUntil([&] { return otherCaller.status() != 0; }));
  EXPECT_EQ(otherCaller.status(), 101) << otherCaller.answer();

  // A socket that joins no channel in time is closed; one that joined stays.
  first.sendText(frameText(false, "1", "1", "realtime:versions", "phx_join",
                           {{"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"table", "app_versions"}}})}}}}));
  ASSERT_EQ(frameOf(first.next(), false).payload.value("status", ""), "ok");
  s.after(4s);
  EXPECT_FALSE(second.closed());
  s.after(2s);
  EXPECT_TRUE(waitUntil([&] { return second.closed(); }));
  EXPECT_TRUE(otherCaller.closedSoon());
  EXPECT_FALSE(first.closed());
  EXPECT_EQ(s.backend->realtimeClientCount(), 1);
}

TEST(StaysUp, OversizedRequestsAreRefusedFromTheirHeadBeforeTheBody) {
  Served s;
  const std::string key = s.backend->anonKey();
  struct Row {
    std::string name, sent;
    int status;
  };
  const Row rows[] = {
      {"a body longer than 64 MB", head("POST", "/rest/v1/properties", key, 64u * 1024 * 1024 + 1), 413},
      {"a head longer than 64 KB", "GET /rest/v1/properties HTTP/1.1\r\nX-Filler: " + std::string(70 * 1024, 'x'), 431},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Peer peer(s.backend->port());
    peer.send(row.sent);
    EXPECT_TRUE(peer.closedSoon());
    EXPECT_EQ(peer.status(), row.status) << peer.answer().substr(0, 200);
  }
  EXPECT_EQ(rawHttpExchange(s.backend->port(), s.get()).first, 200);
}

class StaysUpStandIn : public StandIn {};

TEST_F(StaysUpStandIn, ARemovalNamesAtMostAThousandPathsAndTheClientSendsThemInParts) {
  const std::string token = *client->accessToken();
  const auto removal = [&](size_t count) {
    Json paths = Json::array();
    for (size_t i = 0; i < count; ++i) paths.push_back("properties/p" + std::to_string(i) + "/a.jpg");
    return raw("DELETE", "/storage/v1/object/property-files", Json{{"prefixes", paths}}.dump(), token);
  };
  EXPECT_EQ(removal(local::kMaxRemovalPaths).status, 200);
  const HttpResponse refused = removal(local::kMaxRemovalPaths + 1);
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("at most 1000 paths"), std::string::npos) << refused.body;

  // The client's own removal of many paths goes in requests the backend takes, and removes every object.
  std::vector<std::string> paths;
  for (int i = 0; i < 2500; ++i) paths.push_back("properties/q" + std::to_string(i) + "/a.jpg");
  for (const int i : {0, 1200, 2499})
    ASSERT_EQ(raw("POST", "/storage/v1/object/property-files/" + paths[static_cast<size_t>(i)], "x", token,
                  {{"Content-Type", "image/jpeg"}})
                  .status,
              200);
  const int before = harness->backend().requestCount();
  const auto removed = runTask(client->storage().remove("property-files", paths));
  ASSERT_TRUE(removed.ok()) << removed.error().toString();
  EXPECT_EQ(removed.value().size(), 3u);
  EXPECT_EQ(harness->backend().requestCount() - before, 3);
}

TEST_F(StaysUpStandIn, ChannelsPerSocketAreCapped) {
  RawSocket socket(harness->config(), "1.0.0");
  ASSERT_TRUE(socket.connected());
  const Json join = {{"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"table", "users"}}})}}},
                     {"access_token", *client->accessToken()}};
  const auto joinTopic = [&](const std::string& topic, int ref) {
    socket.sendText(frameText(false, std::to_string(ref), std::to_string(ref), topic, "phx_join", join));
    return frameOf(socket.next(), false).payload;
  };
  for (int i = 0; i < 100; ++i) ASSERT_EQ(joinTopic("realtime:t" + std::to_string(i), i).value("status", ""), "ok");
  const Json refused = joinTopic("realtime:one-more", 100);
  EXPECT_EQ(refused.value("status", ""), "error");
  EXPECT_NE(refused.dump().find("Too many channels"), std::string::npos) << refused.dump();
  // Joining a topic again replaces it, and a left one frees its place.
  EXPECT_EQ(joinTopic("realtime:t5", 101).value("status", ""), "ok");
  socket.sendText(frameText(false, "5", "102", "realtime:t5", "phx_leave", Json::object()));
  EXPECT_EQ(frameOf(socket.next(), false).payload.value("status", ""), "ok");
  EXPECT_EQ(joinTopic("realtime:one-more", 103).value("status", ""), "ok");
  EXPECT_EQ(harness->backend().realtimeChannelCount(), 100);
}

TEST_F(StaysUpStandIn, NumbersBeyondADoubleAreRefusedAndNothingIsStored) {
  const std::string token = *client->accessToken();
  for (const std::string area : {"1e400", "-1e400"}) {
    SCOPED_TRACE(area);
    const std::string body = R"({"property_id":"pBig","user_id":")" + owner.userId +
                             R"(","property_type":"site","property_area":)" + area + "}";
    const HttpResponse answer = raw("POST", "/rest/v1/properties", body, token);
    EXPECT_EQ(answer.status, 400) << answer.body;
  }
  EXPECT_TRUE(rows("properties").empty());
}
