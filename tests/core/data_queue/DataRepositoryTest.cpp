/*
 * Exercises the repository through its public calls: a write goes to the local table first and is
 * also queued as a backend request, which leaves the device only in a sending mode. The fixture
 * supplies a fake HTTP client, a changeable signed-in user and a temporary home, so tests can
 * steer the answers and inspect both the queue and what was sent. The configuration test works
 * without opening the repository, because it is about the state before that step.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/data/repository/DataRepository.h"
#include "tests/core/data_queue/QueueFixtures.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// The repository is opened in the constructor, so `repo` is ready before a test body begins.
struct Repo : ::testing::Test, RepoFixture {
  Repo() { open(); }
};
}  // namespace

TEST_F(Repo, OfflineUpsertStoresTheRecordAndQueuesExactlyOneRow) {
  auto id = awaitResult(repo->upsertRow(paymentWrite("pay-1", 100.0)));
  ASSERT_TRUE(id) << id.failure().message;
  auto rows = repo->selectRows("Payment", {Condition::eq("payment_id", std::string("pay-1"))});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows.value().size(), 1u);
  // The value returned by the write is the local key, which later writes pass back to update the
  // same row.
  EXPECT_EQ(rows.value()[0].integer("_local_id"), id.value());
  EXPECT_EQ(rows.value()[0].real("paid_amount"), 100.0);

  auto queued = repo->queue().queueRows();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].requestMethod, "POST");
  EXPECT_EQ(queued[0].url, std::string(kBackendUrl) + "/rest/v1/lease_payments?payment_id=eq.pay-1");
  EXPECT_EQ(queued[0].body, R"({"payment_id":"pay-1","paid_amount":100.0,"user_id":")" + std::string(kUserA) + "\"}");
  EXPECT_EQ(queued[0].userId, kUserA);
  EXPECT_TRUE(http->sent.empty());  // offlineFirst: nothing leaves the device

  // The identical write again raises attempts; a changed one queues a second row.
  ASSERT_TRUE(awaitResult(repo->upsertRow(paymentWrite("pay-1", 100.0, id.value()))));
  queued = repo->queue().queueRows();
  ASSERT_EQ(queued.size(), 1u);
  // The first write already counted as attempt 1, so one repeat gives 2.
  EXPECT_EQ(queued[0].attempts, 2);
  ASSERT_TRUE(awaitResult(repo->upsertRow(paymentWrite("pay-1", 120.0, id.value()))));
  EXPECT_EQ(repo->queue().count(), 2);
  // Three writes, but one local row: the key passed along turned the later two into updates. The
  // queue, in contrast, keeps both the 100.0 and the 120.0 request.
  EXPECT_EQ(repo->selectRows("Payment").value().size(), 1u);
}

TEST_F(Repo, AWriteNeverFailsBecauseTheBackendIsUnreachable) {
  // Sync mode lets the request out at once, so the prepared network failure is really met.
  repo->conditionalClient().useSyncMode();
  http->next = HttpResponse::failure(HttpErrorKind::network, "Connection refused");
  auto id = awaitResult(repo->upsertRow(paymentWrite("pay-2", 5.0)));
  ASSERT_TRUE(id);
  EXPECT_EQ(http->sent.size(), 1u);
  EXPECT_EQ(http->sent[0].header("Authorization"), "Bearer user-token");
  // The failed request stays queued for later, although the caller got a successful result.
  EXPECT_EQ(repo->queue().count(), 1);

  // Answered outside the retry list: the row goes.
  http->next = FakeHttpClient::status(201);
  ASSERT_TRUE(awaitResult(repo->deleteRow({"Payment", id.value(), "lease_payments", "payment_id", "pay-2"})));
  // The remaining row is the earlier failed POST for pay-2; the answered DELETE left nothing
  // behind.
  EXPECT_EQ(repo->queue().count(), 1);
  EXPECT_TRUE(repo->selectRows("Payment").value().empty());
}

TEST_F(Repo, DeleteRemovesTheLocalRowAndQueuesTheBackendDelete) {
  // Seeding through the local-only call keeps the queue empty, so the single row found later must
  // come from the delete.
  auto id = repo->upsertLocalOnlyRow("Payment", paymentWrite("pay-3", 1.0).cells, std::nullopt);
  ASSERT_TRUE(id);
  EXPECT_EQ(repo->queue().count(), 0);  // local only: no queue row
  auto deleted = awaitResult(repo->deleteRow({"Payment", id.value(), "lease_payments", "payment_id", "pay-3"}));
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(deleted.value());
  const auto rows = repo->queue().queueRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].requestMethod, "DELETE");
  // Without a local key there is no row to name, and the call reports a failure.
  EXPECT_EQ(repo->deleteLocalOnlyRow("Payment", std::nullopt).ok(), false);
}

TEST_F(Repo, LocalReadsFollowTheirConditions) {
  for (auto [id, amount] : {std::pair{"a", 1.0}, {"b", 2.0}, {"c", 3.0}})
    ASSERT_TRUE(repo->upsertLocalOnlyRow("Payment", paymentWrite(id, amount).cells, std::nullopt));
  auto ids = [&](std::vector<Condition> where) {
    std::vector<std::string> out;
    const auto rows = repo->selectRows("Payment", where);
    for (const auto& r : rows.value()) out.push_back(*r.text("payment_id"));
    return out;
  };
  EXPECT_EQ(ids({}), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ids({Condition::ne("payment_id", std::string("b"))}), (std::vector<std::string>{"a", "c"}));
  // The values are given as c, a but the rows come back as a, c: the list filters and does not set
  // the order.
  EXPECT_EQ(ids({Condition::in("payment_id", {std::string("c"), std::string("a")})}),
            (std::vector<std::string>{"a", "c"}));
  // An empty list matches no row; it is not treated as a missing condition, which would return all
  // three.
  EXPECT_EQ(ids({Condition::in("payment_id", {})}), std::vector<std::string>{});
  EXPECT_EQ(ids({Condition::has("payment_id", "b")}), std::vector<std::string>{"b"});
  EXPECT_TRUE(repo->existsLocally("lease_payments", "a"));
  EXPECT_FALSE(repo->existsLocally("lease_payments", "zz"));
  // Nothing was stored under this id, yet the answer is true, so for this table true does not
  // prove that a row exists.
  EXPECT_TRUE(repo->existsLocally("summary_counts", "zz"));
}

TEST_F(Repo, OnlyTheSignedInUsersRowsAreSendable) {
  ASSERT_TRUE(awaitResult(repo->upsertRow(paymentWrite("pay-a", 1.0))));
  *user = kUserB;
  ASSERT_TRUE(awaitResult(repo->upsertRow(paymentWrite("pay-b", 1.0))));
  const auto rowsOfB = repo->queueRowsOfSignedInUser();
  // The first user's request is still in the queue; it is filtered out by the user id saved with
  // it.
  ASSERT_EQ(rowsOfB.size(), 1u);
  EXPECT_NE(rowsOfB[0].url.find("pay-b"), std::string::npos);
  *user = std::nullopt;
  // With nobody signed in, neither user's rows are offered, even though both are still stored.
  EXPECT_TRUE(repo->queueRowsOfSignedInUser().empty());
}

TEST_F(Repo, CancelPendingDeletesByModelType) {
  auto id = repo->upsertLocalOnlyRow("Property", {{"property_id", std::string("p1")}}, std::nullopt).value();
  ASSERT_TRUE(awaitResult(repo->deleteRow({"Property", id, "properties", "property_id", "p1"})));
  // Both models have a `property_id`, so the key and value alone would match; the model type is
  // what keeps this call from cancelling the property's delete.
  EXPECT_EQ(repo->cancelPendingDeletes("SummaryCount", "property_id", {"p1"}), 0);
  EXPECT_EQ(repo->cancelPendingDeletes("Property", "property_id", {"p1"}), 1);
  EXPECT_EQ(repo->queue().count(), 0);
}

TEST(DataRepositoryConfigure, RejectsAMalformedUrlAndKeepsTheFirstConfiguration) {
  RepoFixture f;
  auto bad = f.config();
  bad.backendUrl = "ftp://nowhere";
  auto result = DataRepository::configure(bad);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.failure().message, "Invalid Supabase URL: ftp://nowhere");
  // A rejected configuration must leave no instance behind, or the valid call below would count as
  // the second one.
  EXPECT_FALSE(DataRepository::instance());
  ASSERT_TRUE(DataRepository::configure(f.config()));
  auto first = DataRepository::instance().value();
  LogCapture log;
  ASSERT_TRUE(DataRepository::configure(f.config()));
  // Configuring again succeeds but is ignored apart from a log entry, so pointers taken earlier
  // stay current.
  EXPECT_EQ(DataRepository::instance().value(), first);
  EXPECT_TRUE(log.contains("already configured"));
  EXPECT_FALSE(awaitResult(first->upsertRow(paymentWrite("x", 1))));  // not initialized yet: a failure value
}

TEST_F(Repo, BothDatabasesRunInWalWithFullSync) {
  for (const char* schema : {"main", "local"}) {
    auto& db = repo->database();
    EXPECT_EQ(db.queryOne(std::string("PRAGMA ") + schema + ".journal_mode")->text("journal_mode"), "wal") << schema;
    // 2 is SQLite's number for FULL. The setting belongs to a connection and each attached
    // database, so it is read for both schemas.
    EXPECT_EQ(db.queryOne(std::string("PRAGMA ") + schema + ".synchronous")->integer("synchronous"), 2) << schema;
  }
  // The connection's main file is the request queue; the data tables live in a second file,
  // reached under the schema name `local`.
  EXPECT_NE(repo->database().path().find("offline_request_queue.sqlite"), std::string::npos);
  EXPECT_TRUE(QFile::exists(home.path() + "/tenvora.db"));
}
