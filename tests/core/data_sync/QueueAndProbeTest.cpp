/*
 * Covers the work around sending: turning queue rows into jobs, removing upserts whose record no
 * longer exists, and probing whether the backend answers. Queue tests mix ordinary saves with rows
 * written directly, and probe tests set faults and then read the recorded calls and pauses. Pauses
 * advance the fixture's clock, so waiting times are checked exactly.
 */
#include "tests/core/data_sync/SyncFixture.h"

namespace tenvora::test {
namespace {

using std::chrono::milliseconds;

class QueueAndProbe : public SyncFixture {
 public:
  // Writes a row directly, for methods and URLs that saving or removing a record would not
  // produce.
  void queueRaw(const std::string& method, const std::string& pathAndQuery, const std::string& body = "{}") {
    QueueRow row;
    row.requestMethod = method;
    row.url = harness->config().url + pathAndQuery;
    row.body = body;
    row.userId = owner.userId;
    repo->queue().insertRow(row);
  }
};

TEST_F(QueueAndProbe, PendingJobsCarryRowModelAndEntity) {
  const std::string id = newUuid();
  save(tenant(id));
  save(property(newUuid()));
  auto loaded = engine->loadPendingJobs();
  ASSERT_TRUE(loaded.ok());
  ASSERT_EQ(loaded.value().size(), 2u);
  const PendingJob& job = loaded.value().front();
  EXPECT_EQ(job.modelType, "Tenant");
  EXPECT_EQ(job.entityId, id);
  EXPECT_EQ(job.method, "POST");
  // Jobs come in the order they were queued, so the tenant is at the front with the smaller row
  // id.
  EXPECT_LT(job.rowId, loaded.value().back().rowId);
  EXPECT_NE(job.request.body.find(id), std::string::npos);
}

TEST_F(QueueAndProbe, ReconciliationRemovesOnlyUpsertsOfRecordsGoneLocally) {
  const std::string kept = newUuid();
  const std::string gone = newUuid();
  save(property(kept));
  save(property(gone));
  forgetLocally(property(gone));
  queueRaw("DELETE", "/rest/v1/tenants?tenant_id=eq." + newUuid(), "");
  queueRaw("POST", "/rest/v1/summary_counts?property_id=eq." + newUuid());
  queueRaw("POST", "/rest/v1/tenants");              // no key filter: "unknown", stale
  queueRaw("POST", "/storage/v1/object/x", "bytes");  // not a table: not counted
  const std::string unreadable = newUuid();
  save(tenant(unreadable));
  // A failed read does not prove that the record is gone, so this upsert has to survive.
  store->failingReads.insert(unreadable);

  ASSERT_TRUE(engine->reconcileQueue().ok());
  // Seven rows were queued and two are removed: the upsert of the property gone locally and the
  // one without a key. Of the five left, the storage upload is not counted, which gives the 4
  // validated jobs in the log.
  EXPECT_EQ(queued(), 5u);
  EXPECT_FALSE(queuedIds().count(gone));
  EXPECT_TRUE(queuedIds().count(unreadable));
  EXPECT_TRUE(logs.contains("⚠️ Found UPSERT queued for properties/" + gone));
  EXPECT_TRUE(logs.contains("Error verifying entity existence for tenants/" + unreadable));
  EXPECT_TRUE(logs.contains("✅ Queue reconciliation complete: 4 jobs validated, 2 stale jobs removed."));
}

TEST_F(QueueAndProbe, EmptyQueueNeedsNoReconciliation) {
  ASSERT_TRUE(engine->reconcileQueue().ok());
  EXPECT_TRUE(logs.contains("✅ Queue is empty. No reconciliation needed."));
  EXPECT_TRUE(engine->loadPendingJobs().value().empty());
}

TEST_F(QueueAndProbe, ProbeAnswersAtOnce) {
  EXPECT_EQ(runTask(engine->checkConnectivity()), ProbeOutcome::reachable);
  EXPECT_EQ(remote->ops(), (std::vector<std::string>{"probe tenants", "probe properties"}));
  EXPECT_TRUE(pauses.empty());
}

TEST_F(QueueAndProbe, ProbeGivesUpAfterThreeAttemptsWithGrowingPauses) {
  failNext("/rest/v1/properties", "GET", -1);  // "tenants" answers, "properties" does not
  const DateTime start = clock->nowUtc();
  EXPECT_EQ(runTask(engine->checkConnectivity()), ProbeOutcome::unreachable);
  // Three attempts, each asking both tables, make six calls. There is no pause after the last
  // attempt, so the clock moves by 1123 + 2123 = 3246 ms.
  EXPECT_EQ(remote->calls.size(), 6u);
  EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(1123), milliseconds(2123)}));
  EXPECT_EQ(clock->nowUtc(), start.add(std::chrono::milliseconds(3246)));
  EXPECT_EQ(logs.count("❌ Connectivity check failed (attempt "), 3);
  EXPECT_TRUE(logs.contains("Connectivity unstable after 3 attempts"));
}

TEST_F(QueueAndProbe, ProbeRecoversOnTheSecondAttempt) {
  // The single fault hits the first attempt, so one pause is enough.
  failNext("/rest/v1/tenants", "GET", 1);
  EXPECT_EQ(runTask(engine->checkConnectivity()), ProbeOutcome::reachable);
  EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(1123)}));
}

}  // namespace
}  // namespace tenvora::test
