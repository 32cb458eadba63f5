/*
 * Checks how the engine sends queued upserts of one table: how batch sizes react to failures, and
 * what becomes of each job. The tests queue records through the repository, run upsertTable on the
 * matching group of jobs, and then compare the recorded batch sizes, the backend's rows, the
 * remaining queue and the engine's report. Jobs can end up sent, dropped after a foreign key
 * violation, or kept after a refusal. Later tests send dependent tables parents first, because a
 * child row needs its parent on the backend.
 */
#include "tests/core/data_sync/SyncFixture.h"

namespace tenvora::test {
namespace {

class UpsertBatches : public SyncFixture {
 protected:
  // Queues `n` new tenants.
  std::vector<std::string> queueTenants(int n) {
    auto ids = newIds(n);
    for (const auto& id : ids) save(tenant(id));
    return ids;
  }
  // The stand-in answers the upserts whose index is in `failing` with 503.
  void failUpserts(std::set<int> failing) {
    // The index counts all writes of the current remote, which here are upserts only. The hook
    // lives in that remote, so it has to be set after SetUp, which creates a new one. The set is
    // captured by value because the hook outlives this call.
    remote->beforeWrite = [this, failing](const RecordingRemote::Call& call, int index) {
      if (call.op == "upsert" && failing.count(index)) failNext("/rest/v1/" + call.table, "POST", 1, 503);
    };
  }
};

struct SizeCase {
  const char* name;
  int jobs;
  std::set<int> failing;  // indexes of the upserts the backend fails
  std::vector<std::size_t> sizes;
  std::size_t queuedAfter;
};

TEST_F(UpsertBatches, BatchSizesFollowTheBackend) {
  // A failure halves the limit, rounding up, down to 5; a success raises it by a fifth, rounding
  // down. In the second case 50 and 25 fail, 13 passes, then 15, 18, 21 and 25 follow, and 28 is
  // what remains of 120. The limit is halved, not the size sent: 40 jobs go as 40, then 25. Three
  // failures in a row end the batches, while the third case survives four because a success lies
  // between them.
  const SizeCase cases[] = {
      {"healthy backend", 120, {}, {50, 50, 20}, 0},
      {"two failures then success", 120, {0, 1}, {50, 25, 13, 15, 18, 21, 25, 28}, 0},
      {"growth from the smallest size", 200, {0, 1, 3, 4},
       {50, 25, 13, 15, 8, 5, 6, 7, 8, 9, 10, 12, 14, 16, 19, 22, 26, 31, 2}, 0},
      {"three failures with 40 left", 40, {0, 1, 2}, {40, 25, 13}, 40},
      {"three failures with 4 left: one by one", 4, {0, 1, 2}, {4, 4, 4, 1, 1, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    // A new remote starts with no calls and a write index of 0, which the failing indexes of each
    // case count from.
    SetUp();
    const auto ids = queueTenants(c.jobs);
    failUpserts(c.failing);
    auto done = runTask(engine->upsertTable("tenants", jobs("tenants-UPSERT")));
    ASSERT_TRUE(done.ok()) << c.name;
    EXPECT_EQ(remote->sizes("upsert", "tenants"), c.sizes) << c.name;
    EXPECT_EQ(queued(), c.queuedAfter) << c.name;
    EXPECT_EQ(backendIds("tenants").size(), ids.size() - c.queuedAfter) << c.name;
  }
}

// A local row whose text is no longer UTF-8 (a damaged file) cannot be written as JSON as it is: it goes
// with the bad bytes replaced, and the rows batched with it go too.
TEST_F(UpsertBatches, ADamagedLocalTextStillSyncsAndHoldsUpNoOtherRow) {
  const auto ids = queueTenants(3);
  // Changes the table directly, so no new job is queued. The damaged text can reach the backend
  // only if the row is read from the local table when it is sent.
  ASSERT_EQ(repo->database().execute("UPDATE Tenant SET tenant_first_name = ? WHERE tenant_id = ?",
                                     {std::string("Ab\xff\xfe"), ids[1]}),
            1);
  auto done = runTask(engine->upsertTable("tenants", jobs("tenants-UPSERT")));
  ASSERT_TRUE(done.ok()) << done.failure().message;
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(backendIds("tenants"), std::set<std::string>(ids.begin(), ids.end()));
  // Each of the two bad bytes becomes its own U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(backendRow("tenants", ids[1])["tenant_first_name"], "Ab\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(UpsertBatches, ManyEditsOfOneRecordNeedOneBackup) {
  const std::string id = newUuid();
  Tenant t = tenant(id);
  for (const char* name : {"Abebe", "Almaz", "Aster"}) {
    t.tenantFirstName = name;
    save(t);
  }
  // Each save queues its own job; merging them is left to the upsert.
  ASSERT_EQ(queued(), 3u);
  ASSERT_TRUE(runTask(engine->upsertTable("tenants", jobs("tenants-UPSERT"))).ok());
  EXPECT_EQ(remote->sizes("upsert", "tenants"), (std::vector<std::size_t>{1}));
  EXPECT_EQ(backendRow("tenants", id)["tenant_first_name"], "Aster");
  EXPECT_EQ(queued(), 0u) << "the older edits left with the newest";
}

TEST_F(UpsertBatches, ForeignKeyViolationInOneRowSendsTheOthersAndNamesTheBadOne) {
  const std::string known = newUuid();
  const std::string unsent = newUuid();
  onBackend("properties", property(known));
  saveLocalOnly(property(known));
  saveLocalOnly(property(unsent));  // on the device, never queued: the backend does not have it
  std::vector<std::string> good = newIds(49);
  const std::string bad = newUuid();
  for (int i = 0; i < 49; ++i) {
    // The bad row lands in the middle, with good rows on both sides, and brings the total to 50,
    // which fills exactly one first batch.
    if (i == 17) save(log(bad, unsent));
    save(log(good[i], known));
  }
  ASSERT_TRUE(runTask(engine->upsertTable("property_logs", jobs("property_logs-UPSERT"))).ok());

  std::set<std::string> sent = backendIds("property_logs");
  EXPECT_EQ(sent.size(), 49u);
  EXPECT_FALSE(sent.count(bad));
  EXPECT_EQ(queued(), 0u);
  EXPECT_TRUE(logs.contains("❌ Dropping property_logs/" + bad));
  // PostgreSQL's code for a foreign key violation.
  EXPECT_TRUE(logs.contains("23503"));
  ASSERT_EQ(engine->report().count(JobFate::dropped), 1);
  EXPECT_EQ(engine->report().notes().front().entityId, bad);
  EXPECT_EQ(engine->report().count(JobFate::sent), 49);
  EXPECT_EQ(remote->sizes("upsert", "property_logs").front(), 50u);
}

TEST_F(UpsertBatches, PermissionRefusalIsReportedAndKept) {
  const std::string id = newUuid();
  Tenant foreign = tenant(id);
  foreign.userId = newUuid();  // another owner's portfolio
  save(foreign);
  // The refusal does not make the call fail. The job stays queued, unlike one that breaks a
  // foreign key, which is dropped.
  ASSERT_TRUE(runTask(engine->upsertTable("tenants", jobs("tenants-UPSERT"))).ok());
  EXPECT_EQ(queued(), 1u);
  EXPECT_EQ(engine->report().count(JobFate::refused), 1);
  EXPECT_TRUE(logs.contains("🚫 Backend refused tenants/" + id));
}

}  // namespace
}  // namespace tenvora::test

namespace tenvora::test {
namespace {

// A whole lease (property, tenant, contract, agreement, payment) reaches the backend in table order,
// the contract's duration flag included.
TEST_F(UpsertBatches, ALeaseChainReachesTheBackendInTableOrder) {
  const auto ids = newIds(5);
  save(property(ids[0]));
  save(tenant(ids[1]));
  Contract c{.contractId = ids[2], .userId = owner.userId, .tenantId = ids[1], .propertyId = ids[0],
             .propertyType = PropertyType::site, .contractStartDate = DateTime::utc(2026, 1, 1),
             .isDurationPreferred = true, .contractEndDate = DateTime::utc(2027, 1, 1)};
  save(c);
  save(Agreement{.agreementId = ids[3], .contractId = ids[2], .paymentCycle = 1, .rentPrice = 5000.0,
                 .userId = owner.userId, .propertyId = ids[0]});
  save(Payment{.paymentId = ids[4], .agreementId = ids[3], .actualPayedDate = DateTime::utc(2026, 1, 2),
               .paidAmount = 5000.0, .paidForCycle = 1, .userId = owner.userId, .propertyId = ids[0]});
  // Parents come before children: a contract refers to its property and tenant, an agreement to
  // its contract, a payment to its agreement.
  for (const char* table : {"properties", "tenants", "lease_contracts", "lease_agreements", "lease_payments"}) {
    const auto done = runTask(engine->upsertTable(table, jobs(std::string(table) + "-UPSERT")));
    ASSERT_TRUE(done.ok()) << table;
  }
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(backendRow("lease_contracts", ids[2])["duration_preferred"], true);
  EXPECT_EQ(backendIds("lease_payments"), std::set<std::string>{ids[4]});
}

}  // namespace
}  // namespace tenvora::test

namespace tenvora::test {
namespace {

// An access grant keeps its default id (user id "_" property id) and still reaches the backend.
TEST_F(UpsertBatches, AnAccessGrantWithItsDefaultIdIsSent) {
  const auto member = harness->staff("member@example.com", owner.userId);
  const std::string propertyId = newUuid();
  save(property(propertyId));
  const auto grant = UserPropertyAccess::make(member.userId, propertyId);
  save(grant);
  // The grant refers to this property, so the property goes first.
  ASSERT_TRUE(runTask(engine->upsertTable("properties", jobs("properties-UPSERT"))).ok());
  ASSERT_TRUE(runTask(engine->upsertTable("user_property_access", jobs("user_property_access-UPSERT"))).ok());
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(backendIds("user_property_access"), std::set<std::string>{member.userId + "_" + propertyId});
  // The combined form counts as a key only in the grants table, and only when the part before the
  // underscore is a proper user id.
  EXPECT_FALSE(isRecordKey("user_property_access", "x_" + propertyId));
  EXPECT_FALSE(isRecordKey("tenants", member.userId + "_" + propertyId));
}

}  // namespace
}  // namespace tenvora::test
