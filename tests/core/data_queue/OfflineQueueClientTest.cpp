/*
 * Checks how a write sent through OfflineQueueClient becomes a row in the request queue, and when
 * that row goes. client.send() records the write, then passes it to a ConditionalHttpClient, which
 * starts in a mode that answers without the network; useSyncMode() lets requests through to the
 * fake one. The answer then decides whether the row is removed or stays unlocked for another try.
 * Later tests work on stored rows directly: rebuilding requests, upgrading an older table and
 * cancelling deletes.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include "core/backend/http/NetworkHttpClient.h"
#include "core/data/queue/CancelPendingDeletes.h"
#include "core/data/queue/OfflineQueueClient.h"
#include "core/data/repository/ConditionalHttpClient.h"
#include "tests/core/data_queue/QueueFixtures.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// Members are destroyed in reverse order, so home stays first and db comes before the queue that
// refers to it. The client shares queue and conditional with the tests, which inspect rows and
// switch modes through them.
struct QueueFixture : ::testing::Test {
  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<sqlite::Database> db =
      sqlite::Database::open((home.path() + "/offline_request_queue.sqlite").toStdString());
  std::shared_ptr<OfflineRequestQueue> queue = std::make_shared<OfflineRequestQueue>(*db, clock);
  std::shared_ptr<FakeHttpClient> network = std::make_shared<FakeHttpClient>();
  std::shared_ptr<ConditionalHttpClient> conditional =
      std::make_shared<ConditionalHttpClient>(network, [] { return std::optional<std::string>("tok"); }, "anon");
  OfflineQueueClient client{queue, conditional, OfflineQueueClient::defaultIgnoredPaths(),
                            [] { return std::optional<std::string>(kUserA); }};

  QueueFixture() { queue->ensureTable(); }

  static HttpRequest write(std::string method, std::string path, std::string body = "{}") {
    HttpRequest r;
    r.method = std::move(method);
    r.url = std::string(kBackendUrl) + path;
    r.body = std::move(body);
    r.setHeader("Content-Type", "application/json");
    r.setHeader("Authorization", "Bearer secret-user-token");
    r.setHeader("apikey", "anon");
    return r;
  }
};
}  // namespace

TEST_F(QueueFixture, IdenticalWritesShareOneRowAndAChangedBodyAddsOne) {
  const auto upsert = write("POST", "/rest/v1/tenants?tenant_id=eq.t1", R"({"name":"A"})");
  auto first = runTask(client.send(upsert));
  // This 501 is made locally for a write that got no response; no server sent it, as the empty
  // network->sent below shows.
  EXPECT_EQ(first.status, 501);
  EXPECT_EQ(first.body, "unknown internal error");
  // Moves only the fake clock. The identical second send raises attempts from 1 to 2 and sets
  // updatedAt 5000 ms after createdAt.
  clock->advance(std::chrono::seconds(5));
  runTask(client.send(upsert));
  auto rows = queue->queueRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].attempts, 2);
  EXPECT_EQ(rows[0].locked, 0);
  EXPECT_EQ(rows[0].userId, kUserA);
  EXPECT_EQ(rows[0].encoding, "utf-8");
  EXPECT_EQ(rows[0].updatedAt - rows[0].createdAt, 5000);
  // Credentials never rest in the queue; the conditional client adds them when sending.
  EXPECT_EQ(rows[0].headers, R"({"Content-Type":"application/json"})");
  EXPECT_TRUE(network->sent.empty());

  runTask(client.send(write("POST", "/rest/v1/tenants?tenant_id=eq.t1", R"({"name":"B"})")));
  EXPECT_EQ(queue->count(), 2);
}

TEST_F(QueueFixture, ReadsAndIgnoredPathsLeaveNoRow) {
  auto get = write("GET", "/rest/v1/tenants?select=*");
  runTask(client.send(get));
  // The storage path skips the queue, so the caller sees the client's own error instead of the 501
  // a queued write gets.
  auto upload = runTask(client.send(write("POST", "/storage/v1/object/tenant-files/a.jpg")));
  EXPECT_EQ(upload.error, HttpErrorKind::client);  // offlineFirst refuses it at once
  EXPECT_EQ(queue->count(), 0);
}

TEST_F(QueueFixture, AnsweredRequestsLeaveTheQueueUnlessTheirStatusIsRetried) {
  conditional->useSyncMode();
  struct Case {
    int status;
    // True when the row must still be there after the answer. 409, 503 and 400 are kept for
    // another try, while 422 and a server's own 501 end the request just as 201 does.
    bool stays;
  } cases[] = {{201, false}, {204, false}, {409, true}, {503, true}, {400, true}, {501, false}, {422, false}};
  int n = 0;
  for (const auto& c : cases) {
    network->next = FakeHttpClient::status(c.status);
    const auto before = queue->count();
    // Each case writes to its own tenant, eq.t1 to eq.t7. A repeated URL would join the row a kept
    // case left behind, and the count would not grow.
    runTask(client.send(write("DELETE", "/rest/v1/tenants?tenant_id=eq.t" + std::to_string(++n))));
    EXPECT_EQ(queue->count() - before, c.stays ? 1 : 0) << c.status;
  }
  for (const auto& row : queue->queueRows()) EXPECT_EQ(row.locked, 0);
  // The token comes from the conditional client's provider; the one set by write() had another
  // value.
  EXPECT_EQ(network->sent.back().header("Authorization"), "Bearer tok");
}

TEST_F(QueueFixture, FailedSendKeepsTheRowUnlocked) {
  conditional->useSyncMode();
  // No answer at all, unlike the statuses above. The caller gets 501 here too, but the row stays,
  // whereas a 501 received from the backend removes it.
  network->next = HttpResponse::failure(HttpErrorKind::timeout, "timeout");
  const auto response = runTask(client.send(write("PATCH", "/rest/v1/tenants?tenant_id=eq.t1")));
  EXPECT_EQ(response.status, 501);
  ASSERT_EQ(queue->count(), 1);
  EXPECT_EQ(queue->queueRows()[0].locked, 0);
}

// The queue client goes while its write waits, then the network client under it: the write ends, its
// row stays for the next sync, and settling it touches nothing of the queue client that is gone.
TEST_F(QueueFixture, AWriteOpenWhenItsClientsGoStaysQueuedAndUnlocked) {
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  auto http = std::make_shared<NetworkHttpClient>();
  auto owner = std::make_unique<OfflineQueueClient>(queue, http,
                                                    OfflineQueueClient::defaultIgnoredPaths(),
                                                    [] { return std::optional<std::string>(kUserA); });
  HttpRequest request = write("PATCH", "/rest/v1/tenants?tenant_id=eq.t1");
  request.url = "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/rest/v1/tenants?tenant_id=eq.t1";
  std::optional<HttpResponse> got;
  // The lambda captures nothing and takes its inputs as parameters, which live in the coroutine
  // frame; captures would dangle once this temporary closure is gone. c is a reference and must
  // not be used after the co_await, because owner is destroyed by then.
  auto pending = [](OfflineQueueClient& c, HttpRequest r, std::optional<HttpResponse>& out) -> QCoro::Task<> {
    out = co_await c.send(std::move(r));
  }(*owner, request, got);
  ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
  EXPECT_EQ(queue->queueRows().at(0).locked, 1);

  owner.reset();
  EXPECT_FALSE(pending.isReady());
  // Dropping the network client has to end the request within this call: no event loop turn lies
  // between it and the isReady() check.
  http.reset();
  ASSERT_TRUE(pending.isReady());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->status, 501);
  ASSERT_EQ(queue->count(), 1);
  EXPECT_EQ(queue->queueRows()[0].locked, 0);
}

TEST_F(QueueFixture, RowsReadBackInCreationOrderAndRebuildTheirRequest) {
  runTask(client.send(write("POST", "/rest/v1/tenants?tenant_id=eq.t2", "b")));
  clock->advance(std::chrono::milliseconds(1));
  runTask(client.send(write("DELETE", "/rest/v1/tenants?tenant_id=eq.t1", "")));
  const auto rows = queue->queueRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].requestMethod, "POST");
  const auto request = requestFromRow(rows[0]);
  EXPECT_EQ(request.url, std::string(kBackendUrl) + "/rest/v1/tenants?tenant_id=eq.t2");
  EXPECT_EQ(request.body, "b");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_FALSE(request.header("Authorization"));
  EXPECT_TRUE(queue->deleteQueueRow(rows[0].id));
  // The result says whether a row was removed, so a repeated id gives false.
  EXPECT_FALSE(queue->deleteQueueRow(rows[0].id));
  EXPECT_EQ(queue->queueRowsOf(kUserB).size(), 0u);
}

TEST_F(QueueFixture, OlderTableGainsItsMissingColumnsAndIsStillFoundByHash) {
  // The fixture has already created the current table, and the CREATE below needs the name free.
  // The old layout lacks created_at, request_hash and user_id.
  db->exec("DROP TABLE HttpJobs");
  db->exec(
      "CREATE TABLE HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, attempts INTEGER DEFAULT 1, body TEXT, "
      "encoding TEXT, headers TEXT, locked INTEGER DEFAULT 0, request_method TEXT, updated_at INTEGER DEFAULT 0, "
      "url TEXT)");
  const std::string url = std::string(kBackendUrl) + "/rest/v1/tenants?tenant_id=eq.t1";
  db->execute("INSERT INTO HttpJobs (body, encoding, headers, request_method, url) VALUES ('x', 'utf-8', '{}', 'POST', ?)",
              {url});
  queue->ensureTable();
  const auto columns = db->columnsOf("HttpJobs");
  EXPECT_NE(std::find(columns.begin(), columns.end(), "created_at"), columns.end());
  // The old row has no owner, and the owner is part of what makes two requests identical. Without
  // this step record() for kUserA would not match it and would insert a second row.
  queue->claimUnowned(kUserA);
  HttpRequest same;
  same.method = "POST";
  same.url = url;
  same.body = "x";
  EXPECT_FALSE(queue->record(same, std::string(kUserA)).inserted);
  EXPECT_EQ(queue->queueRows()[0].attempts, 2);
  // The identical-request lookup goes through the hash index, not a scan.
  const auto plan = db->query(
      "EXPLAIN QUERY PLAN SELECT id FROM HttpJobs WHERE request_hash = ? AND body IS ? AND encoding IS ? AND "
      "request_method = ? AND url = ? AND user_id IS ? LIMIT 1",
      {std::int64_t{1}, std::string("x"), std::string("utf-8"), std::string("POST"), url, std::string(kUserA)});
  // EXPLAIN QUERY PLAN returns how SQLite would run the lookup, not its rows, so the bound hash
  // need not match anything.
  ASSERT_FALSE(plan.empty());
  EXPECT_NE(plan[0].text("detail")->find("HttpJobs_request_hash"), std::string::npos) << *plan[0].text("detail");
}

TEST_F(QueueFixture, CancelPendingDeletesRemovesOnlyMatchingDeletes) {
  const std::string p = "/rest/v1/properties?property_id=eq.";
  runTask(client.send(write("DELETE", p + "p1")));
  runTask(client.send(write("POST", p + "p1")));
  runTask(client.send(write("DELETE", p + "p2")));
  runTask(client.send(write("DELETE", "/rest/v1/tenants?tenant_id=eq.p1")));
  LogCapture log;
  // An empty id list cancels nothing, and neither does a base URL the rows were not written for.
  EXPECT_EQ(cancelPendingDeletes(*queue, kBackendUrl, "properties", "property_id", {}), 0);
  EXPECT_EQ(cancelPendingDeletes(*queue, "http://other:1", "properties", "property_id", {"p1"}), 0);
  // The result counts removed rows, so p9, which has none, adds nothing. Of the four rows only the
  // DELETE of properties p1 matches method, table and id together.
  EXPECT_EQ(cancelPendingDeletes(*queue, kBackendUrl, "properties", "property_id", {"p1", "p9"}), 1);
  EXPECT_TRUE(log.contains("❌ Cancelled pending DELETE for properties/p1"));
  std::vector<std::string> left;
  for (const auto& r : queue->queueRows()) left.push_back(r.requestMethod + " " + r.url.substr(r.url.find("/rest")));
  EXPECT_EQ(left, (std::vector<std::string>{"POST " + p + "p1", "DELETE " + p + "p2",
                                            "DELETE /rest/v1/tenants?tenant_id=eq.p1"}));
}
