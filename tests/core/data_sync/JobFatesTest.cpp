/*
 * Queues sync jobs in many different situations, sends them, and checks what became of each: the
 * fate counted in the engine's report, the rows left in the queue and the log line written. Most
 * situations are rows of one table whose arrange step prepares the local store, the backend and
 * its faults; a shared loop then fetches the jobs, runs the upsert or delete and compares. The
 * fixture is rebuilt for each row, because queue, report and log would otherwise carry over. The
 * remaining tests cover the wait for a missing agreement, the single-record upsert and a delete
 * that names no row.
 */
#include <functional>

#include "tests/core/data_sync/SyncFixture.h"

namespace tenvora::test {
namespace {

class JobFates : public SyncFixture {
 public:
  // Names its agreement and property without creating either, so a case makes a parent missing
  // simply by passing a fresh UUID.
  Payment payment(const std::string& id, const std::string& agreementId, const std::string& propertyId) {
    Payment p;
    p.paymentId = id;
    p.agreementId = agreementId;
    p.propertyId = propertyId;
    p.userId = owner.userId;
    p.paidAmount = 1000;
    return p;
  }
  Contract contract(const std::string& id, const std::string& tenantId, const std::string& propertyId) {
    Contract c;
    c.contractId = id;
    c.tenantId = tenantId;
    c.propertyId = propertyId;
    c.userId = owner.userId;
    return c;
  }
  // A property that is on the device and on the backend.
  std::string syncedProperty() {
    const std::string id = newUuid();
    // Neither this call nor onBackend() queues a job, so the property does not add to a case's
    // queuedAfter.
    saveLocalOnly(property(id));
    onBackend("properties", property(id));
    return id;
  }
};

// queuedAfter counts the whole queue, not just the case's own record, and logPart is matched as a
// substring.
struct FateCase {
  const char* name;
  // The id is an output: each case creates its own, and the loop later looks for it in the queue.
  std::function<void(JobFates&, std::string& id)> arrange;
  const char* table;
  bool upsert;
  JobFate fate;
  std::size_t queuedAfter;
  const char* logPart;
};

TEST_F(JobFates, WhatBecomesOfAJob) {
  const FateCase cases[] = {
      {"upsert of a record gone locally",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.save(f.tenant(id));
         // Removes the record but leaves the job that save() queued, so the upsert has nothing to
         // send and its job is removed.
         f.forgetLocally(f.tenant(id));
       },
       "tenants", true, JobFate::gone, 0, "Local model not found for tenants/"},
      {"log whose property is missing locally",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.save(f.log(id, newUuid()));
       },
       "property_logs", true, JobFate::deferred, 1, "⏸️ Deferring PropertyLog/"},
      {"log whose local read fails",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.save(f.log(id, f.syncedProperty()));
         // The record exists but cannot be read. That must not be taken for a record that is gone,
         // which would remove the job, so the job is deferred.
         f.store->failingReads.insert(id);
       },
       "property_logs", true, JobFate::deferred, 1, "Error retrieving local model for property_logs/"},
      {"payment whose agreement is missing locally",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.save(f.payment(id, newUuid(), f.syncedProperty()));
       },
       "lease_payments", true, JobFate::deferred, 1, "⏸️ Deferring Payment/"},
      {"payment whose record is gone",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.save(f.payment(id, newUuid(), newUuid()));
         // A payment's job is kept even when its record is gone, unlike the tenant's in the first
         // case: the fate is deferred and one row stays queued.
         f.forgetLocally(f.payment(id, "", ""));
       },
       "lease_payments", true, JobFate::deferred, 1, "Local model not found for lease_payments/"},
      {"contract whose tenant is missing locally",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.save(f.contract(id, newUuid(), f.syncedProperty()));
       },
       "lease_contracts", true, JobFate::deferred, 1, ", will retry later"},
      {"log whose property was held back in this run",
       [](JobFates& f, std::string& id) {
         const std::string parent = newUuid();
         f.save(f.property(parent));
         // A count of -1 keeps the fault in force until clearFaults(), so every attempt to send
         // the property fails and it stays queued.
         f.failNext("/rest/v1/properties", "POST", -1);
         ASSERT_TRUE(runTask(f.engine->upsertTable("properties", f.jobs("properties-UPSERT"))).ok());
         // With the fault lifted the backend would answer again, so what defers the log is the
         // engine's memory of the failed parent. Both jobs remain, hence 2 in the queue.
         f.harness->backend().clearFaults();
         id = newUuid();
         f.save(f.log(id, parent));
       },
       "property_logs", true, JobFate::deferred, 2, "held back in this run"},
      {"queued id that is not a UUID",
       [](JobFates& f, std::string& id) {
         id = "tenant-42";
         f.save(f.tenant(id));
       },
       "tenants", true, JobFate::invalid, 1, "invalid id kept aside: tenant-42"},
      {"row the backend refuses for good",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.save(f.tenant(id));
         // Code 22P02 on status 400 is a permanent error: sending the same row again cannot
         // succeed, so the job is dropped.
         f.failNext("/rest/v1/tenants", "POST", -1, 400, local::FaultRule::Action::respond,
                    R"({"code":"22P02","message":"invalid input syntax","details":null,"hint":null})");
       },
       "tenants", true, JobFate::dropped, 0, "❌ Dropping tenants/"},
      {"upsert refused because the sign-in expired",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.save(f.tenant(id));
         // An expired sign-in says nothing about the row itself, so the job is kept although the
         // refusal is also a 4xx status.
         f.failNext("/rest/v1/tenants", "POST", -1, 401, local::FaultRule::Action::respond,
                    R"({"code":"PGRST301","message":"JWT expired","details":null,"hint":null})");
       },
       "tenants", true, JobFate::failed, 1, "❌ Individual sync failed for tenants/"},
      {"delete that succeeded",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.onBackend("tenants", f.tenant(id));
         f.saveLocalOnly(f.tenant(id));
         f.remove(f.tenant(id));
       },
       "tenants", false, JobFate::sent, 0, "✅ Delete batch of 1 items succeeded for tenants"},
      {"delete of a record the backend no longer has",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.saveLocalOnly(f.tenant(id));
         f.remove(f.tenant(id));
       },
       "tenants", false, JobFate::gone, 0, "Items already deleted or never existed"},
      {"delete the backend refuses (a contract still names the tenant)",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.onBackend("tenants", f.tenant(id));
         // The contract row refers to the tenant, so the backend rejects the delete with an error.
         // The next case differs: there the backend answers normally and the row is simply still
         // present.
         f.harness->backend().adminInsert("lease_contracts", Json{{"contract_id", newUuid()},
                                                                  {"user_id", f.owner.userId},
                                                                  {"tenant_id", id}});
         f.saveLocalOnly(f.tenant(id));
         f.remove(f.tenant(id));
       },
       "tenants", false, JobFate::failed, 1, "❌ Delete of tenants/"},
      {"delete the backend answers without deleting (its policies refuse it)",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.onBackend("tenants", f.tenant(id));
         f.saveLocalOnly(f.tenant(id));
         f.remove(f.tenant(id));
         f.remote->deletesIgnored = true;
       },
       "tenants", false, JobFate::refused, 1, "🚫 Delete of tenants/"},
      {"delete whose batch fails three times with 1 to 4 left is tried alone and kept",
       [](JobFates& f, std::string& id) {
         id = newUuid();
         f.saveLocalOnly(f.tenant(id));
         f.remove(f.tenant(id));
         f.failNext("/rest/v1/tenants", "DELETE", -1);
       },
       "tenants", false, JobFate::failed, 1, "❌ Individual delete failed for "},
  };
  for (const auto& c : cases) {
    // Called by hand for each row, on top of the call the test framework makes. Without it the
    // jobs kept by earlier cases would still be counted by queued() and the report.
    SetUp();
    std::string id;
    c.arrange(*this, id);
    const std::string group = std::string(c.table) + (c.upsert ? "-UPSERT" : "-DELETE");
    auto done = c.upsert ? runTask(engine->upsertTable(c.table, jobs(group)))
                         : runTask(engine->deleteBatchAdaptive(c.table, jobs(group)));
    // The call succeeds even when its job is failed, refused or dropped. The outcome of a single
    // job is found in the report, not in this result.
    ASSERT_TRUE(done.ok()) << c.name;
    EXPECT_EQ(queued(), c.queuedAfter) << c.name;
    EXPECT_EQ(engine->report().count(c.fate), 1) << c.name;
    EXPECT_TRUE(logs.contains(c.logPart)) << c.name << ": " << c.logPart;
    // A job leaves the queue only when it is sent, gone or dropped; deferred, failed, invalid and
    // refused jobs stay. Looking for the id itself makes sure that the row left behind belongs to
    // this record.
    EXPECT_EQ(queuedIds().count(id) > 0, c.fate != JobFate::sent && c.fate != JobFate::gone &&
                                             c.fate != JobFate::dropped)
        << c.name;
  }
}

TEST_F(JobFates, PaymentLooksForItsAgreementThreeTimes) {
  const std::string id = newUuid();
  Payment p;
  p.paymentId = id;
  p.agreementId = newUuid();
  p.userId = owner.userId;
  save(p);
  ASSERT_TRUE(runTask(engine->upsertTable("lease_payments", jobs("lease_payments-UPSERT"))).ok());
  // Three looks have two gaps between them, 50 ms and then 100 ms, with no pause after the last
  // look.
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(50),
                                                           std::chrono::milliseconds(100)}));
  EXPECT_TRUE(remote->sizes("upsert", "lease_payments").empty());
}

TEST_F(JobFates, SingleUpsertKeepsADeferredJob) {
  const std::string id = newUuid();
  save(log(id, newUuid()));
  // Merges the queued jobs into one entry per record, the form that upsertSingle() takes.
  auto entities = collapseByEntity(jobs("property_logs-UPSERT"));
  ASSERT_EQ(entities.size(), 1u);
  // Here a deferral is reported as false, whereas upsertTable() succeeds with the same kind of
  // job.
  EXPECT_FALSE(runTask(engine->upsertSingle("property_logs", entities.front())));
  EXPECT_EQ(queued(), 1u);
  EXPECT_TRUE(logs.contains("❌ Individual sync failed for property_logs/" + id));
}

TEST_F(JobFates, DeleteJobWithoutKeyFilterIsNeitherSentNorRemoved) {
  QueueRow row;
  row.requestMethod = "DELETE";
  // The query only selects a column and has no "tenant_id=eq." filter. A REST delete without a row
  // filter addresses the whole table, so the engine must not send it. The row is inserted directly
  // because remove() starts from a record and so has a key.
  row.url = harness->config().url + "/rest/v1/tenants?select=tenant_id";
  row.userId = owner.userId;
  repo->queue().insertRow(row);
  ASSERT_TRUE(runTask(engine->deleteBatchAdaptive("tenants", jobs("tenants-DELETE"))).ok());
  EXPECT_TRUE(remote->calls.empty());
  EXPECT_EQ(queued(), 1u);
}

}  // namespace
}  // namespace tenvora::test
