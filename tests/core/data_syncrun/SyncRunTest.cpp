/*
 * Runs the sync against the local backend and checks its result together with its side effects:
 * queue, backend rows, statistics, client mode, lock and log. Each test queues records through the
 * fixture, optionally disturbs the backend, the user or the clock, and then syncs. Several tests
 * sync again once the disturbance is gone, to show that the queued work survived and can be
 * completed. The recorded remote calls prove order, batching and the number of attempts.
 */
#include "tests/core/data_syncrun/SyncRunFixture.h"

namespace tenvora::test {
namespace {

using SyncRunTest = SyncRunFixture;

TEST_F(SyncRunTest, EmptyQueueEndsAtOnceWithoutProbeOrModeChange) {
  int progressCalls = 0;
  // The callback must not fire even once, since there is no group to report.
  const auto result = sync([&](int, int) { ++progressCalls; });
  EXPECT_EQ(result, SyncResult::succeeded("No pending operations.", SyncOutcome::nothingToDo));
  EXPECT_EQ(result.text(), "SUCCESS: No pending operations.");
  // The queue is examined before the backend is contacted, so an idle device causes no traffic.
  EXPECT_EQ(remote->count("probe"), 0);
  EXPECT_EQ(progressCalls, 0);
  EXPECT_EQ(repo->conditionalClient().mode(), ClientMode::offlineFirst);
  EXPECT_EQ(repo->syncStats()["failedSyncs"], 0);
  EXPECT_TRUE(repo->syncStats()["lastError"].is_null());
  // The result reads as a success, yet the counter stays at 0: a run with nothing to do is not
  // counted.
  EXPECT_EQ(repo->syncStats()["successfulSyncs"], 0);
  EXPECT_FALSE(repo->syncLock().held());
}

TEST_F(SyncRunTest, UnreachableBackendFailsAndLeavesTheClientOfflineFirst) {
  save(tenant(newUuid()));
  // Stopped after saving, so the job is already queued when the probes find no server.
  harness->backend().stop();
  const auto result = sync();
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "Sync failed: Connectivity unstable.");
  EXPECT_EQ(result.kind, SyncOutcome::unreachable);
  EXPECT_EQ(result.total, 1);
  EXPECT_EQ(result.queued, 1);
  EXPECT_EQ(remote->count("probe"), 6);  // three attempts of two probes
  EXPECT_EQ(repo->conditionalClient().mode(), ClientMode::offlineFirst);
  // A failed probe ends the run before any job is taken off the queue.
  EXPECT_EQ(queued(), 1u);
  EXPECT_EQ(repo->syncStats()["failedSyncs"], 1);
  EXPECT_EQ(repo->syncStats()["lastError"]["error"], "Connectivity unstable.");
  EXPECT_TRUE(logs.contains("❌ SYNC_FAILURE: Connectivity unstable."));

  // The next run resets the failure count.
  harness->backend().start();
  // The same run object is used again: the failed attempt must leave neither the lock nor the
  // client mode in a state that blocks it.
  EXPECT_EQ(sync().message, "Batch sync finished.");
  EXPECT_EQ(repo->syncStats()["failedSyncs"], 0);
  EXPECT_EQ(repo->syncStats()["successfulSyncs"], 1);
  EXPECT_EQ(queued(), 0u);
}

TEST_F(SyncRunTest, NoRunWithoutASignedInUser) {
  save(tenant(newUuid()));
  signedInUser.reset();
  const auto result = sync();
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "Sync failed: Cannot sync: nobody is signed in.");
  // The user is checked before the first remote call, so not even a probe goes out.
  EXPECT_TRUE(remote->calls.empty());
  // Put back first because queued() counts the signed-in user's rows; without a user it could not
  // show that the job is still there.
  signedInUser = owner.userId;
  EXPECT_EQ(queued(), 1u);
}

TEST_F(SyncRunTest, UpsertsGoParentsFirstAndDeletesChildrenFirstWithProgress) {
  // The ids form a chain: the payment names the agreement, the agreement the contract, and the
  // contract the tenant and the property. A child sent before its parent would refer to a row the
  // backend does not have yet.
  const std::string p = newUuid(), t = newUuid(), c = newUuid(), a = newUuid(), pay = newUuid(), l = newUuid();
  save(property(p));
  save(log(l, p));
  save(tenant(t));
  save(grant(staff.userId, p));
  save(contract(c, t, p));
  save(agreement(a, c, p));
  save(payment(pay, a, p));

  std::vector<std::pair<int, int>> progress;
  auto result = sync([&](int done, int total) { progress.emplace_back(done, total); });
  EXPECT_EQ(result.text(), "SUCCESS: Batch sync finished.");
  std::vector<std::string> upserts;
  // Keeps the upserts and drops the probes and other calls recorded in between.
  for (const auto& op : remote->ops())
    if (op.rfind("upsert ", 0) == 0) upserts.push_back(op);
  EXPECT_EQ(upserts, (std::vector<std::string>{"upsert properties", "upsert property_logs", "upsert tenants",
                                               "upsert user_property_access", "upsert lease_contracts",
                                               "upsert lease_agreements", "upsert lease_payments"}));
  // One call per group.
  ASSERT_EQ(progress.size(), 7u);
  // The count must rise strictly, so no group is reported twice; the last call has done equal to
  // total.
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
  EXPECT_EQ(progress.back().first, progress.back().second);
  EXPECT_EQ(backendIds("lease_payments"), std::set<std::string>{pay});
  EXPECT_EQ(repo->syncStats()["successfulSyncs"], 1);
  // An exact match is possible because the fake clock does not run on by itself.
  EXPECT_EQ(repo->syncStats()["lastSyncAttempt"], clock->now().toIso8601());

  // Deletes only: nothing is upserted, and children go before parents.
  remove(payment(pay, a, p));
  remove(agreement(a, c, p));
  remove(contract(c, t, p));
  remove(tenant(t));
  remove(log(l, p));
  remove(property(p));
  // The first run's upserts are still recorded and would fail the check that this run sends none.
  remote->calls.clear();
  progress.clear();
  result = sync([&](int done, int total) { progress.emplace_back(done, total); });
  EXPECT_EQ(result.message, "Batch sync finished.");
  std::vector<std::string> deletes;
  for (const auto& op : remote->ops()) {
    EXPECT_NE(op.rfind("upsert ", 0), 0u) << op;
    if (op.rfind("delete ", 0) == 0) deletes.push_back(op);
  }
  EXPECT_EQ(deletes, (std::vector<std::string>{"delete lease_payments", "delete lease_agreements",
                                               "delete lease_contracts", "delete tenants", "delete property_logs",
                                               "delete properties"}));
  EXPECT_EQ(progress.back(), std::make_pair(6, 6));
  EXPECT_TRUE(backendIds("properties").empty());
  EXPECT_EQ(repo->syncStats()["successfulSyncs"], 2);
}

TEST_F(SyncRunTest, JobsLeftQueuedMakeThePartialResultNotASuccess) {
  const std::string p = newUuid();
  save(property(p));
  for (int i = 0; i < 3; ++i) save(tenant(newUuid()));
  // Has no end, because a limited number of failures could be used up by retries and let the
  // tenants through.
  failNext("/rest/v1/tenants", "POST", -1);

  const auto result = sync();
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.partial);
  EXPECT_EQ(result.queued, 3);
  EXPECT_EQ(result.kind, SyncOutcome::incomplete);
  EXPECT_EQ(result.total, 4);
  // One property and three tenants make 4; the property lands, so 3 remain.
  EXPECT_EQ(result.message, "Batch sync incomplete: 3 of 4 operations are still queued.");
  // An incomplete run counts neither as a success nor as a failure.
  EXPECT_EQ(repo->syncStats()["successfulSyncs"], 0);
  EXPECT_EQ(repo->syncStats()["failedSyncs"], 0);
  EXPECT_EQ(backendIds("properties"), std::set<std::string>{p});
  EXPECT_EQ(queued(), 3u);

  harness->backend().clearFaults();
  // The total is 3, not 4: each run counts the jobs it finds queued when it starts.
  EXPECT_EQ(sync(), SyncResult::succeeded("Batch sync finished.", SyncOutcome::finished, 3));
  EXPECT_EQ(queued(), 0u);
}

TEST_F(SyncRunTest, TimeLimitStopsBetweenBatchesAndHoldsTheLockUntilStopped) {
  // Comes before the script is set, since makeRun() replaces the remote that holds it.
  makeRun(std::chrono::seconds(10));
  std::vector<std::string> properties;
  // The ids are kept because the access grants below refer to the same properties.
  for (int i = 0; i < 4; ++i) properties.push_back(newUuid());
  for (const auto& p : properties) save(property(p));
  for (int i = 0; i < 4; ++i) save(tenant(newUuid()));
  for (const auto& p : properties) save(grant(staff.userId, p));
  const DateTime start = clock->nowUtc();
  const DateTime limit = start.add(std::chrono::seconds(10));
  std::vector<DateTime> writesAt;
  bool lockHeldDuringWrites = true;
  remote->script = [&](const ScriptedRemote::Call& call) {
    if (call.op == "upsert" || call.op == "delete") {
      writesAt.push_back(clock->nowUtc());
      // Once false it stays false, so a single write outside the lock is enough to fail the test.
      lockHeldDuringWrites = lockHeldDuringWrites && repo->syncLock().held();
      // With a limit of 10 seconds, writes can start at 0 and 6 seconds; a third could start at 12
      // at the earliest and must not go out.
      clock->advance(std::chrono::seconds(6));  // each write is slow
    }
    return CallFault::none;
  };
  const int requestsBefore = harness->backend().requestCount();
  const auto result = sync();
  // The counts are taken from the result itself, so this compares the message and kind; the two
  // lines below check that the counts are positive.
  EXPECT_EQ(result, SyncResult::failed("Sync operation timed out.", result.queued, SyncOutcome::timedOut, result.total));
  EXPECT_GT(result.total, 0);
  EXPECT_GT(result.queued, 0);
  EXPECT_TRUE(logs.contains("❌ Sync timed out after 5 minutes"));
  EXPECT_TRUE(lockHeldDuringWrites);
  EXPECT_FALSE(repo->syncLock().held());
  // Nothing left the device once the limit had passed, and nothing more arrives after the report.
  ASSERT_FALSE(writesAt.empty());
  for (const auto& at : writesAt) EXPECT_TRUE(at.isBefore(limit));
  // Counted at the backend rather than in the remote, so a request still in flight after the
  // report would show up.
  const int requestsAtReport = harness->backend().requestCount();
  EXPECT_GT(requestsAtReport, requestsBefore);
  drainEvents();
  EXPECT_EQ(harness->backend().requestCount(), requestsAtReport);
  EXPECT_EQ(repo->conditionalClient().mode(), ClientMode::offlineFirst);
  EXPECT_EQ(repo->syncStats()["failedSyncs"], 0);  // a time-out is not counted as a failure

  // The next run, with time enough, sends the rest.
  remote->script = nullptr;
  EXPECT_EQ(sync().message, "Batch sync finished.");
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(backendIds("properties").size(), 4u);
  EXPECT_EQ(backendIds("tenants").size(), 4u);
}

TEST_F(SyncRunTest, TwoRunsAreSerialisedByTheLock) {
  for (int i = 0; i < 5; ++i) save(tenant(newUuid()));
  std::size_t waitingDuringFirst = 0;
  remote->script = [&](const ScriptedRemote::Call& call) {
    // Sampled while the first run is writing. The maximum is kept so that a later upsert with
    // nobody waiting cannot hide the 1.
    if (call.op == "upsert") waitingDuringFirst = std::max(waitingDuringFirst, repo->syncLock().waiting());
    return CallFault::none;
  };
  std::vector<SyncResult> results;
  // The lambdas are named so that they outlive their coroutines, which reach the captured
  // references through the closure.
  auto first = [&]() -> QCoro::Task<> { results.push_back(co_await run->sync({})); };
  auto second = [&]() -> QCoro::Task<> { results.push_back(co_await run->sync({})); };
  auto both = [&]() -> QCoro::Task<> {
    // A QCoro task starts running when called, so both are under way before either is awaited.
    // Awaiting the first before calling the second would run them one after the other and test
    // nothing about the lock.
    auto a = first();
    auto b = second();
    co_await std::move(a);
    co_await std::move(b);
  };
  QCoro::waitFor(both());
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].message, "Batch sync finished.");
  // Results are stored in order of completion. The second run reads the queue after getting the
  // lock, finds it emptied by the first and so ends without probing.
  EXPECT_EQ(results[1].message, "No pending operations.");
  EXPECT_EQ(waitingDuringFirst, 1u);
  EXPECT_EQ(remote->count("probe"), 2);
  // A single call with all five rows: no tenant was sent twice.
  EXPECT_EQ(remote->sizes("upsert", "tenants"), std::vector<std::size_t>{5});
}

TEST_F(SyncRunTest, ASessionRefusedEvenAfterTheRefreshIsNamedAndAskedOnce) {
  save(tenant(newUuid()));
  // Aimed at reads, so it hits the probe before any write. It stays armed, so a repeated request
  // is refused as well.
  harness->backend().addFault({"/rest/v1/tenants", "GET", {}, local::FaultRule::Action::respond, 401,
                               R"({"code":"PGRST301","message":"JWSError JWSInvalidSignature","details":null,"hint":null})",
                               -1});
  const auto result = sync();
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.kind, SyncOutcome::sessionRefused);
  EXPECT_EQ(result.total, 1);
  // The job stays queued, ready for a run with a valid session.
  EXPECT_EQ(result.queued, 1);
  EXPECT_EQ(remote->count("probe"), 2);  // one attempt: a refused session is not unstable connectivity
}

}  // namespace
}  // namespace tenvora::test
