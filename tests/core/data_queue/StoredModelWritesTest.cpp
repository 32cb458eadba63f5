/*
 * Tests writes of typed records: an upsert or delete of a Payment changes the local store and
 * leaves a matching request in the queue, while the local-only calls leave the queue alone. The
 * fixture opens its repository in the constructor, so a test can write at once. Each test then
 * compares what the typed reads return with the raw queue rows.
 */
#include <gtest/gtest.h>

#include "core/data/models/ModelDictionary.h"
#include "core/data/repository/DataRepository.h"
#include "tests/core/data_queue/QueueFixtures.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
struct ModelWrites : ::testing::Test, RepoFixture {
  ModelWrites() { open(); }
  static Payment payment(std::string id, double amount) {
    Payment p;
    p.paymentId = std::move(id);
    p.agreementId = "agr-1";
    p.paidAmount = amount;
    p.userId = kUserA;
    p.updatedAt = DateTime::utc(2026, 1, 15, 9, 0);
    return p;
  }
};
}  // namespace

TEST_F(ModelWrites, OfflineUpsertReturnsTheStoredRecordAndQueuesItsBackendRow) {
  auto stored = awaitResult(repo->upsert(payment("pay-1", 250.0)));
  ASSERT_TRUE(stored) << stored.failure().message;
  ASSERT_TRUE(stored.value().primaryKey);
  const auto rows = repo->queue().queueRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].url, std::string(kBackendUrl) + "/rest/v1/lease_payments?payment_id=eq.pay-1");
  EXPECT_EQ(rows[0].headers->find("Authorization"), std::string::npos);  // no credential rests in the queue
  EXPECT_EQ(rows[0].headers->find("apikey"), std::string::npos);
  // The queued body is the adapter's remote form of the record, compared as text, so a change in
  // field set or formatting shows up here.
  EXPECT_EQ(rows[0].body, remoteModelDictionary().adapter<Payment>().toRemote(payment("pay-1", 250.0)).dump());

  auto again = awaitResult(repo->upsert(payment("pay-1", 250.0)));
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value().primaryKey, stored.value().primaryKey);  // found by its unique key, updated in place
  ASSERT_EQ(repo->queue().count(), 1);
  // The repeated write reuses the waiting queue row and raises its attempts from 1 to 2 instead of
  // adding a second request.
  EXPECT_EQ(repo->queue().queueRows()[0].attempts, 2);

  auto read = repo->get<Payment>({Condition::eq("paymentId", std::string("pay-1"))});
  ASSERT_TRUE(read);
  ASSERT_EQ(read.value().size(), 1u);
  EXPECT_EQ(read.value()[0], stored.value());
  // A condition on an unknown field is a failure, not an empty list.
  EXPECT_FALSE(repo->get<Payment>({Condition::eq("noSuchField", std::string("x"))}));
}

TEST_F(ModelWrites, DeleteAndTheLocalOnlyWrites) {
  auto fetched = repo->upsertLocalOnly(payment("pay-2", 1.0));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(repo->queue().count(), 0);
  // Deleting a record that was never stored fails as a call; it does not succeed with the value
  // false.
  EXPECT_FALSE(repo->deleteLocalOnly(payment("never-stored", 1.0)));

  auto deleted = awaitResult(repo->deleteRecord(payment("pay-2", 1.0)));
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(deleted.value());
  ASSERT_EQ(repo->queue().count(), 1);
  EXPECT_EQ(repo->queue().queueRows()[0].requestMethod, "DELETE");
  EXPECT_TRUE(repo->get<Payment>().value().empty());

  ASSERT_TRUE(repo->upsertLocalOnly(payment("pay-3", 1.0)));
  auto purged = repo->deleteLocalOnly(payment("pay-3", 1.0));
  ASSERT_TRUE(purged);
  EXPECT_TRUE(purged.value());
  // The one request is still the DELETE of pay-2; neither local-only call on pay-3 added another.
  EXPECT_EQ(repo->queue().count(), 1);
}

TEST_F(ModelWrites, ARecordWithoutItsKeyOrBackendTableIsRefused) {
  Payment noKey = payment("x", 1.0);
  noKey.paymentId.reset();
  EXPECT_FALSE(awaitResult(repo->upsert(noKey)));
  // SummaryCount maps to no backend table, so there is no address to queue the write under.
  EXPECT_FALSE(awaitResult(repo->upsert(SummaryCount{})));
  // The refusal comes before either half is written: neither the queue nor the local table holds a
  // trace of the attempt.
  EXPECT_EQ(repo->queue().count(), 0);
  EXPECT_TRUE(repo->get<Payment>().value().empty());
}
