/*
 * Runs the repository's lease fetch against a local backend and checks what it leaves in local
 * storage, in the download folder and in the queue of changes to send. Tests set up rows on the
 * backend, locally or on both sides, then call getLeases(true). Rows the backend no longer returns
 * are purged, so an incomplete read could delete good data; the paging, failure and timeout tests
 * guard against that. Changes still waiting to be sent must survive the fetch.
 */
#include <cstdio>
#include <functional>

#include "core/backend/rest/KeysetRead.h"
#include "tests/features/lease/LeaseFixture.h"

namespace tenvora::test {
namespace {

class LeaseFetch : public LeaseFixture {
 public:
  // The owner's unit, tenant, contract, agreement and payment on the backend, each last changed a year ago.
  void leaseOnBackend(const std::string& suffix, bool alsoLocal) {
    // All ids come from the suffix: "1" gives room-1, t-1, c-1, a-1 and p-1, which the tests use
    // by name.
    const std::string unit = "room-" + suffix;
    Property p = property(unit);
    Tenant t = tenant("t-" + suffix);
    Contract c = contract("c-" + suffix, unit, t.tenantId);
    Agreement a = agreement("a-" + suffix, *c.contractId, unit);
    Payment pay = payment("p-" + suffix, *a.agreementId, unit);
    t.updatedAt = c.updatedAt = a.updatedAt = pay.updatedAt = yearAgo;
    // The unit goes to the backend only, whatever alsoLocal says; the loop below handles the other
    // four records.
    onBackend(p);
    for (const StoredRecord& r : std::vector<StoredRecord>{t, c, a, pay}) {
      onBackend(r);
      if (alsoLocal) keep(r);
    }
  }
  std::string upload(const std::string& bucket, const std::string& path, const std::string& bytes) {
    auto stored = runTask(client->storage().upload(bucket, path, bytes));
    EXPECT_TRUE(stored.ok());
    return client->storage().publicUrl(bucket, path);
  }
  std::string readFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    // The marker keeps a file that can't be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
  }
  void fault(const std::string& path, int status, std::string body, int times = 1) {
    local::FaultRule rule;
    rule.pathPrefix = path;
    rule.action = local::FaultRule::Action::respond;
    rule.status = status;
    rule.body = std::move(body);
    rule.remaining = times;
    harness->backend().addFault(rule);
  }

  // A fixed past time, so a row stamped with the time of the fetch would stand out.
  const DateTime yearAgo = DateTime::utc(2025, 3, 10, 8, 0);
};

TEST_F(LeaseFetch, ReplacesRowsDownloadsOnceCollectsStaleFilesAndPurgesWhatIsGone) {
  leaseOnBackend("1", false);
  const std::string pictureUrl = upload("tenant-files", "tenants/t-1/picture/face.jpg", "face bytes");
  const std::string docUrl = upload("contract-files", "contracts/c-1/doc/lease.pdf", "%PDF lease");
  // The rows were created without addresses, so the uploaded files are linked to them here.
  harness->backend().adminUpdate("tenants", "t-1", Json{{"tenant_picture_url", pictureUrl}});
  harness->backend().adminUpdate("lease_contracts", "c-1", Json{{"government_contract_url", docUrl}});
  // Kept in the public form, which these buckets no longer answer: the fetch reads them with the session.
  for (const std::string& url : {pictureUrl, docUrl}) {
    HttpRequest publicRead;
    publicRead.url = url;
    EXPECT_EQ(runTask(harness->http()->send(publicRead)).status, 400) << url;  // "Object not found"
  }
  // Local only: a contract the backend no longer has, with its children; an agreement whose contract is gone;
  // a payment recorded offline; a stale copy in the contract's download folder.
  keep(contract("c-gone", "room-1", std::nullopt));
  keep(agreement("a-gone", "c-gone", "room-1"));
  keep(payment("p-gone", "a-gone", "room-1"));
  keep(agreement("a-orphan", "c-missing", "room-1"));
  // Unlike keep, save queues the change for sending, as the queue check below shows. That is why
  // this payment survives although the backend has no such row.
  save(payment("p-offline", "a-1", "room-1"));
  QDir().mkpath(productFile("Pictures/Contract Files/c-1"));
  QFile stale(productFile("Pictures/Contract Files/c-1/old.pdf"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();

  const auto leases = runTask(repo->getLeases(true));
  ASSERT_TRUE(leases.ok()) << leases.failure().message;
  ASSERT_EQ(leases.value().size(), 1u);
  EXPECT_EQ(localIds<Contract>(), std::set<std::string>{"c-1"});
  EXPECT_EQ(localIds<Agreement>(), std::set<std::string>{"a-1"});
  EXPECT_EQ(localIds<Payment>(), (std::set<std::string>{"p-1", "p-offline"}));
  EXPECT_TRUE(log.contains("⏭️ Skipping payment p-offline (has pending sync)"));
  EXPECT_TRUE(log.contains("🔍 Detected orphaned agreement a-orphan (parent contract c-missing deleted)"));
  // The four are c-gone, a-gone, p-gone and a-orphan; p-offline is skipped and not counted.
  EXPECT_TRUE(log.contains("✅ Cascading purge complete: 4 entities removed"));

  const Contract c = local<Contract>().front();
  EXPECT_EQ(c.updatedAt, yearAgo);  // the backend's time, so the next sync sees nothing newer
  EXPECT_EQ(readFile(*c.governmentContractUrl), "%PDF lease");
  EXPECT_EQ(QString::fromStdString(*c.governmentContractUrl), productFile("Pictures/Contract Files/c-1/lease.pdf"));
  // The contract does not refer to old.pdf, so the fetch clears it from the folder and leaves
  // lease.pdf.
  EXPECT_FALSE(QFileInfo::exists(productFile("Pictures/Contract Files/c-1/old.pdf")));
  EXPECT_EQ(readFile(*local<Tenant>().front().tenantPictureUrl), "face bytes");
  EXPECT_EQ(queued(), std::vector<std::string>{"POST lease_payments"});  // a fetch queues nothing

  const int downloads = remote->downloads;
  // One tenant picture and one contract document.
  EXPECT_EQ(downloads, 2);
  ASSERT_TRUE(runTask(repo->getLeases(true)).ok());
  EXPECT_EQ(remote->downloads, downloads);  // files already present are not fetched again
}

TEST_F(LeaseFetch, AnOfflineDeleteAndAnEditMadeDuringTheFetchBothHold) {
  leaseOnBackend("1", true);
  // The delete is only queued, so the backend still returns p-1 and the fetch has to leave it out.
  ASSERT_TRUE(runTask(repo->deletePayment("p-1")).ok());
  // The edit lands while the fetch is under way, so the backend's tenant row is older than the
  // local one. Writing that row would lose the new name.
  remote->afterRead = [this]() -> QCoro::Task<> {
    TenantModel t = TenantModel::fromStoredRecord(local<Tenant>().front());
    t.tenantFirstName = "Edited";
    auto updated = co_await repo->updateTenant(t, std::nullopt, std::nullopt, false, false);
    EXPECT_TRUE(updated.ok());
  };
  ASSERT_TRUE(runTask(repo->getLeases(true)).ok());
  EXPECT_FALSE(localIds<Payment>().count("p-1"));  // not brought back
  EXPECT_EQ(local<Tenant>().front().tenantFirstName, "Edited");
  EXPECT_EQ(queued(), (std::vector<std::string>{"DELETE lease_payments", "POST tenants"}));
}

TEST_F(LeaseFetch, MoreRowsThanTheCapAndLongIdListsAreReadWhole) {
  harness->backend().setMaxRows(1000);
  // 140 ids in one list would pass the limit; 100 agreements hold 1100 payments, more than one answer.
  harness->backend().setMaxRequestLine(6000);
  onBackend(property("room-1"));
  for (int i = 0; i < 140; ++i) {
    const std::string c = "c-" + std::to_string(i), a = "a-" + std::to_string(i);
    for (const StoredRecord& r : std::vector<StoredRecord>{contract(c, "room-1", std::nullopt), agreement(a, c, "room-1")}) {
      onBackend(r);
      keep(r);
    }
    for (int k = 0; k < 11; ++k) {
      Payment p = payment(a + "-p" + std::to_string(k), a, "room-1");
      onBackend(p);
      keep(p);
    }
  }
  ASSERT_TRUE(runTask(repo->getLeases(true)).ok());
  // 140 agreements with 11 payments each make 1540. Every row is stored on both sides, so a page
  // or id list that got lost would show up as purged payments.
  EXPECT_EQ(localIds<Payment>().size(), 1540u);
  EXPECT_EQ(localIds<Contract>().size(), 140u);
  EXPECT_TRUE(log.contains("✅ Cascading purge complete: 0 entities removed"));
}

// Runs a hook as each request leaves: what the backend's other users change between two pages of a read.
class BeforeEachRequest final : public HttpClient {
 public:
  explicit BeforeEachRequest(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    // The hook sees the request before it is moved into the inner client, and its changes are in
    // place before the backend answers. Without a hook, requests simply pass through.
    if (before) before(request);
    co_return co_await inner_->send(std::move(request));
  }
  std::function<void(const HttpRequest&)> before;

 private:
  std::shared_ptr<HttpClient> inner_;
};

// A contract removed on the backend between the two pages of 1,001 moves the last one into no page by key; by
// offset, as reads once were, the 1,001st is missed and purged here.
TEST_F(LeaseFetch, AContractRemovedBetweenPagesLosesNoOther) {
  auto hooked = std::make_shared<BeforeEachRequest>(harness->http());
  // A new client needs its own sign-in, and the repository is rebuilt after that so it reads
  // through the hooked client.
  client = std::make_shared<BackendClient>(harness->config(), hooked, clock);
  ASSERT_TRUE(runTask(client->signInWithPassword(owner.email, owner.password)).ok());
  rebuildRepository();
  onBackend(property("room-1"));
  std::vector<std::string> ids;
  char id[16];
  for (int i = 1; i <= 1001; ++i) {
    // Padding to four digits makes text order match number order, so the first and last ids are
    // also the first and last by key.
    std::snprintf(id, sizeof id, "c-%04d", i);
    ids.push_back(id);
    Contract c = contract(id, "room-1", std::nullopt);
    onBackend(c);
    keep(c);
  }
  for (const bool byOffset : {false, true}) {
    SCOPED_TRACE(byOffset ? "paged by offset" : "paged by key");
    keysetReadHooks().pageByOffset = byOffset;
    int pages = 0;
    hooked->before = [&](const HttpRequest& r) {
      // The counter comes last in the condition, so only reads of contracts raise it. The removal
      // happens once, just before the second page is answered.
      if (r.method == "GET" && r.url.find("/rest/v1/lease_contracts") != std::string::npos && ++pages == 2)
        harness->backend().adminDelete("lease_contracts", ids.front());
    };
    const auto read = runTask(repo->getLeases(true));
    // The hook refers to this round's page counter, so it is cleared before the round ends. It and
    // the paging switch are reset before the assertion, which may leave the test early.
    hooked->before = nullptr;
    keysetReadHooks().pageByOffset = false;
    ASSERT_TRUE(read.ok()) << read.failure().message;
    // Page one holds c-0001 to c-1000. With c-0001 gone, offset 1000 lies past the 1000 rows left,
    // so c-1001 is missed and purged; reading on after key c-1000 still finds it.
    EXPECT_EQ(localIds<Contract>().count(ids.back()), byOffset ? 0u : 1u);
    EXPECT_EQ(localIds<Contract>().size(), byOffset ? 1000u : 1001u);  // the removed one was read before it went
    // The next round starts from both sides whole again.
    for (const auto& c : {ids.front(), ids.back()})
      if (backendRow(*harness, "lease_contracts", c).is_null()) onBackend(contract(c, "room-1", std::nullopt));
    // The offset round expects 1000 contracts after losing one, so it has to start with all 1001
    // stored here.
    for (const auto& c : {ids.front(), ids.back()}) keep(contract(c, "room-1", std::nullopt));
  }
}

TEST_F(LeaseFetch, AFailedReadChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> arm;
  };
  const std::vector<Case> cases{
      {"a failing page", [this] { fault("/rest/v1/lease_payments", 503, R"({"message":"Service Unavailable"})"); }},
      {"a row of the wrong kind",
       [this] { fault("/rest/v1/lease_contracts", 200, R"([{"contract_id":7,"contract_start_date":"2026-01-01"}])"); }},
      {"an answer past the timeout",
       [this] {
         // The answer takes 1000 ms against a limit of 200 ms. The repository keeps that limit
         // afterwards, so this case comes last.
         rebuildRepository(std::chrono::milliseconds(200));
         harness->delay("/rest/v1/lease_agreements", std::chrono::milliseconds(1000), 1);
       }},
  };
  leaseOnBackend("1", true);
  // This contract is missing on the backend, so a read wrongly taken as complete would purge it.
  keep(contract("c-gone", "room-1", std::nullopt));
  for (const auto& c : cases) {
    c.arm();
    const auto leases = runTask(repo->getLeases(true));
    EXPECT_FALSE(leases.ok()) << c.name;
    EXPECT_EQ(localIds<Contract>(), (std::set<std::string>{"c-1", "c-gone"})) << c.name;
    EXPECT_EQ(localIds<Payment>(), std::set<std::string>{"p-1"}) << c.name;
    // Removes what this case armed, so that it can't affect the next one.
    harness->backend().clearFaults();
  }
}

TEST_F(LeaseFetch, AFailingDownloadKeepsTheAddressAndTheFetchGoesOn) {
  leaseOnBackend("1", false);
  const std::string docUrl = upload("contract-files", "contracts/c-1/doc/lease.pdf", "%PDF");
  harness->backend().adminUpdate("lease_contracts", "c-1", Json{{"government_contract_url", docUrl}});
  fault("/storage/v1/object", 503, R"({"statusCode":"503","error":"Unavailable","message":"down"})");
  ASSERT_TRUE(runTask(repo->getLeases(true)).ok());
  // The contract keeps the backend's address instead of a local path, so the document can still be
  // found later.
  EXPECT_EQ(local<Contract>().front().governmentContractUrl, docUrl);
  EXPECT_EQ(localIds<Payment>(), std::set<std::string>{"p-1"});
  EXPECT_TRUE(log.contains("❌ Failed to download contract file lease.pdf for c-1. Error: "));
  // The log may name the file but not its full address.
  EXPECT_FALSE(log.contains(docUrl));
}

TEST_F(LeaseFetch, AnInvitedUserWithoutGrantsKeepsNothingOfTheOwner) {
  keep(contract("c-1", "room-1", "t-1"));
  keep(agreement("a-1", "c-1", "room-1"));
  keep(payment("p-1", "a-1", "room-1"));
  keep(tenant("t-1"));
  const auto staff = harness->staff("staff@example.com", owner.userId);
  // The session now belongs to an assistant of the same owner, while the rows kept above are still
  // in local storage.
  session->setUser(userModel(staff.userId, UserRole::assistant, owner.userId));
  signIn(staff);
  rebuildRepository();
  const auto leases = runTask(repo->getLeases(true));
  // The read must succeed and come back empty: a failed one would leave the owner's rows in place,
  // as the failure test shows.
  ASSERT_TRUE(leases.ok()) << leases.failure().message;
  EXPECT_TRUE(leases.value().empty());
  EXPECT_TRUE(local<Contract>().empty());
  EXPECT_TRUE(local<Tenant>().empty());
  EXPECT_TRUE(local<Payment>().empty());
  // The purge is local only; queued deletes would be sent on to the backend.
  EXPECT_TRUE(queued().empty());
}

}  // namespace
}  // namespace tenvora::test
