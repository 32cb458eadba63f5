/*
 * Checks the comparison of local records with the backend and the repairs that follow from it.
 * Most tests place records locally, on the backend or in the queue, run the whole check, and then
 * look at the report, the log lines and the queue rows; others call a single finder or the
 * comparison directly. Missing or newer local records are queued for upload again, orphans are
 * only reported, and records that could not be read are counted apart from verified ones.
 */
#include <cstdlib>
#include <ctime>

#include "tests/core/data_syncrun/SyncRunFixture.h"

namespace tenvora::test {
namespace {

class IntegrityCheckTest : public SyncRunFixture {
 public:
  // A failed check marks the test as failed and yields an empty report, so the caller's further
  // expectations can still run.
  IntegrityReport check() {
    auto report = runTask(run->integrity().runIntegrityCheck(owner.userId));
    EXPECT_TRUE(report.ok());
    return report.ok() ? report.value() : IntegrityReport{};
  }
  std::vector<QueueRow> rows() { return repo->queueRowsOfSignedInUser(); }
  // The id is searched for anywhere in the request's URL. An upsert is queued as POST and a
  // deletion as DELETE, so the two can be counted separately for one record.
  int rowsFor(const std::string& id, const std::string& method) {
    int n = 0;
    for (const auto& r : rows()) n += r.requestMethod == method && r.url.find(id) != std::string::npos;
    return n;
  }
};

TEST_F(IntegrityCheckTest, ATenantTheBackendLacksIsQueuedAgain) {
  const std::string t = newUuid();
  saveLocalOnly(tenant(t));
  const auto report = check();
  EXPECT_EQ(report.issueCount, 1);
  EXPECT_EQ(report.verifiedCount, 1);
  EXPECT_EQ(report.summary(), "⚠️ Found 1 issues in 1 entities");
  EXPECT_EQ(rowsFor(t, "POST"), 1);
  EXPECT_TRUE(logs.contains("🔧 Repaired: Tenant exists locally but not on server"));
  EXPECT_TRUE(logs.contains("✅ Repaired 1 of 1 issues"));
  // Once the check is over, the client has to be in its offline-first mode, or later reads and
  // writes would behave differently.
  EXPECT_EQ(repo->conditionalClient().mode(), ClientMode::offlineFirst);
}

TEST_F(IntegrityCheckTest, RecordsWhoseUpsertIsQueuedAreNeitherReadNorQueuedAgain) {
  const std::string queuedTenant = newUuid(), restored = newUuid();
  save(tenant(queuedTenant));
  // Deleted, then back locally: its delete is queued besides the upsert, so it is still compared.
  save(tenant(restored));
  // Leaves a POST and a DELETE in the queue while the record exists locally again. A queued upsert
  // alone would let the check skip it, as it does the other tenant.
  remove(tenant(restored));
  saveLocalOnly(tenant(restored));
  const auto report = check();
  // One key is read: the restored tenant. The other is counted as skipped.
  EXPECT_EQ(remote->sizes("select", "tenants"), std::vector<std::size_t>{1});
  EXPECT_EQ(rowsFor(queuedTenant, "POST"), 1);
  EXPECT_EQ(report.verifiedCount, 1);
  EXPECT_EQ(report.skippedCount, 1);
}

TEST_F(IntegrityCheckTest, RecordsOfAChunkWhoseReadFailedAreNeitherReportedNorQueued) {
  std::vector<std::string> ids;
  for (int i = 0; i < 150; ++i) {
    ids.push_back(newUuid());
    saveLocalOnly(tenant(ids.back()));
  }
  // The first chunk (100 keys) fails; the second (50) is read and found missing.
  failNext("/rest/v1/tenants", "GET", 1);
  // The single fault is used up by the first read, and that read is not repeated, so the second
  // chunk gets a normal answer.
  const auto report = check();
  EXPECT_EQ(remote->sizes("select", "tenants"), (std::vector<std::size_t>{100, 50}));
  EXPECT_TRUE(logs.contains("⚠️ Failed to fetch remote batch for tenants: "));
  EXPECT_EQ(report.issueCount, 50);
  EXPECT_EQ(report.verifiedCount, 50);
  EXPECT_EQ(report.unreadCount, 100);
  EXPECT_EQ(report.summary(), "⚠️ Found 50 issues in 50 entities, 100 not compared (backend read failed)");
  EXPECT_TRUE(logs.contains("🔍 Detected 50 unsynced changes across all entity types (100 records not compared)"));
  EXPECT_EQ(rows().size(), 50u);
  // Holds only because the records are read in the order they were saved, which puts the first 100
  // ids in the failed chunk.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(rowsFor(ids[i], "POST"), 0) << i;
}

TEST_F(IntegrityCheckTest, EveryReadRefusedIsNoPass) {
  saveLocalOnly(tenant(newUuid()));
  save(tenant(newUuid()));  // queued: skipped
  failNext("/rest/v1/tenants", "GET", -1, 401);
  const auto report = check();
  // One record was skipped and one could not be read, so nothing was verified. The summary has to
  // say so instead of reporting a pass.
  EXPECT_EQ(report.verifiedCount, 0);
  EXPECT_EQ(report.summary(),
            "⚠️ Integrity check incomplete: 0 entities verified, 1 skipped (changes queued), 1 not compared (backend read failed)");
  EXPECT_FALSE(logs.contains("Integrity check passed"));
}

TEST_F(IntegrityCheckTest, LocalTimesWithoutZoneCompareAsInstantsWithServerTimes) {
  // The device is three hours ahead of UTC: local 12:00 is 09:00Z.
  const char* previous = std::getenv("TZ");
  // Copied because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  const std::string saved = previous ? previous : "";
  // POSIX zone strings count westward, so -3 means three hours ahead of UTC.
  setenv("TZ", "EAT-3", 1);
  tzset();
  struct Case {
    const char* remote;
    bool newerLocally;
  };
  // Against the local 09:00Z, a remote 09:30Z is newer and an equal time is no difference. 08:30Z
  // is older, and so is 11:30+03:00, which is the same instant written with an offset.
  const std::vector<Case> cases{{"2026-01-15T09:30:00Z", false},
                                {"2026-01-15T09:00:00Z", false},
                                {"2026-01-15T08:30:00Z", true},
                                {"2026-01-15T11:30:00+03:00", true}};
  std::vector<KeyedRecord> records;
  for (const auto& c : cases) {
    const std::string id = newUuid();
    Json row = toBackendRow(tenant(id));
    row["updated_at"] = c.remote;
    onBackend("tenants", row);
    records.push_back({id, DateTime::parse("2026-01-15T12:00:00")});
  }
  // The parsed time must be a local one, otherwise the cases would not exercise the conversion at
  // all.
  ASSERT_FALSE(records[0].updatedAt->isUtc());
  std::vector<IntegrityIssue> issues;
  const int compared = runTask(
      run->integrity().compareWithRemote("Tenant", "tenants", "tenant_id", records, &issues)).compared;
  EXPECT_EQ(compared, 4);
  std::set<std::string> newer;
  for (const auto& i : issues) {
    EXPECT_EQ(i.description, "Local changes newer than remote");
    newer.insert(i.entityId);
  }
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(newer.count(*records[i].key) > 0, cases[i].newerLocally) << cases[i].remote;
  // The zone belongs to the whole process, so it is put back for later tests. A variable that was
  // unset is removed again, not left empty.
  if (previous) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST_F(IntegrityCheckTest, StaleDeletesOfANewerLocalRecordGoWithOneQueueReadPerPass) {
  const std::string p = newUuid(), t = newUuid();
  save(property(p));
  save(tenant(t));
  // Sends the property and the tenant first, so the queue is empty and the contracts' parents are
  // on the backend.
  ASSERT_EQ(sync().message, "Batch sync finished.");

  // Contracts newer locally than on the backend, each with queued deletes; another record's delete stays.
  std::vector<std::string> contracts;
  for (int i = 0; i < 3; ++i) {
    contracts.push_back(newUuid());
    Contract c = contract(contracts.back(), t, p);
    c.updatedAt = DateTime::utc(2026, 1, 15, 10, 0);
    Json row = toBackendRow(c, clock->now());
    row["updated_at"] = "2026-01-15T08:00:00Z";
    onBackend("lease_contracts", row);
    // Saving and removing leave one POST and one DELETE per contract. With the other tenant's
    // DELETE, before becomes 7.
    save(c);
    remove(c);
    saveLocalOnly(c);  // back locally, as an undo would leave it
  }
  const std::string other = newUuid();
  saveLocalOnly(tenant(other));
  remove(tenant(other));
  const std::size_t before = rows().size();

  // Reset right before the check, so reads made during the setup are not counted.
  store->queueReads = 0;
  check();
  for (const auto& id : contracts) {
    EXPECT_EQ(rowsFor(id, "DELETE"), 0) << id;
    EXPECT_EQ(rowsFor(id, "POST"), 1) << id;
  }
  EXPECT_EQ(rowsFor(other, "DELETE"), 1);
  // Only the three stale deletes leave: 7 rows become 4. The POST already queued for each contract
  // serves as the repair, and no second one is added.
  EXPECT_EQ(rows().size(), before - 3);
  EXPECT_EQ(logs.count("🗑️ Removed stale DELETE for Contract/"), 3);
  // One read for the queued-jobs finder, one for the index of deletes: not one per issue.
  EXPECT_EQ(store->queueReads, 2);
}

TEST_F(IntegrityCheckTest, OrphansAreReportedNotRepaired) {
  const std::string orphan = newUuid(), gone = newUuid(), top = newUuid();
  saveLocalOnly(property(orphan, gone));
  Property emptyParent = property(top);
  // An empty parent id means no parent, so this property must not be reported as an orphan.
  emptyParent.parentId = "";
  saveLocalOnly(emptyParent);
  // Both properties are put on the backend so that neither counts as missing there, which leaves
  // the orphan as the only issue.
  onBackend("properties", toBackendRow(property(top)));
  Json orphanRow = toBackendRow(property(orphan));
  onBackend("properties", orphanRow);

  const auto issues = run->integrity().findOrphanedProperties();
  ASSERT_TRUE(issues.ok());
  ASSERT_EQ(issues.value().size(), 1u);
  EXPECT_EQ(issues.value()[0], (IntegrityIssue{"Property", orphan, IntegrityIssueType::orphanedChild,
                                               "References non-existent parent: " + gone}));
  check();
  EXPECT_TRUE(logs.contains("⚠️ Cannot auto-repair orphaned child: References non-existent parent: " + gone));
  EXPECT_TRUE(logs.contains("✅ Repaired 0 of 1 issues"));
}

TEST_F(IntegrityCheckTest, ScopeFollowsGrantsContractsAndAgreements) {
  // A property of another landlord granted to this user, with a payment whose agreement is not in scope.
  const std::string granted = newUuid(), agreementElsewhere = newUuid(), payment1 = newUuid();
  saveLocalOnly(UserPropertyAccess::make(owner.userId, granted, newUuid()));
  Payment p = payment(payment1, agreementElsewhere, granted);
  // With another user as its owner, the payment can come into scope only through the granted
  // property.
  p.userId = "someone-else";
  saveLocalOnly(p);
  // An agreement whose contract is out of scope is not compared.
  Agreement a = agreement(newUuid(), newUuid(), newUuid());
  a.userId = "someone-else";
  saveLocalOnly(a);

  auto issues = runTask(run->integrity().findEntitiesMissingFromRemote(owner.userId));
  ASSERT_TRUE(issues.ok());
  std::set<std::string> types;
  for (const auto& i : issues.value()) types.insert(i.modelType + "/" + i.entityId);
  EXPECT_TRUE(types.count("Payment/" + payment1));
  // An empty list means the table was not read at all, not that a read found nothing.
  EXPECT_EQ(remote->sizes("select", "lease_agreements"), std::vector<std::size_t>{});
  EXPECT_EQ(remote->sizes("select", "lease_payments"), std::vector<std::size_t>{1});
}

}  // namespace
}  // namespace tenvora::test
