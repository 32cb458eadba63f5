#include "tests/features/lease/LeaseFixture.h"
#include "tests/support/StandInSync.h"

namespace tenvora::test {
namespace {

// A lease on the backend and here, its contract document only on the backend under a new name before each
// refresh, so that every refresh downloads and the hook at that download runs in the middle of it.
class LeaseRefreshRace : public LeaseFixture {
 public:
  void SetUp() override {
    LeaseFixture::SetUp();
    onBackend(property("room-1"));
  }
  // A contract (a decoy the schedule never edits) whose document the next refresh downloads.
  void decoy(const std::string& id) {
    Contract c = contract(id, "room-1", std::nullopt);
    onBackend(c);
    keep(c);
  }
  void newDocument(const std::string& contractId) {
    const std::string path = "contracts/" + contractId + "/doc/d" + std::to_string(++documents) + ".pdf";
    EXPECT_TRUE(runTask(client->storage().upload("contract-files", path, "%PDF")).ok());
    const std::string url = client->storage().publicUrl("contract-files", path);
    harness->backend().adminUpdate("lease_contracts", contractId, Json{{"government_contract_url", url}});
  }
  // A tenant renamed here whose refresh is about to start: its contract's new document makes it download.
  void renamedBeforeARefresh(const std::string& t, const std::string& c) {
    tenantEverywhere(t, "Abebe");
    decoy(c);
    refresh();
    runTask(edit(t, "Kebede"));
    newDocument(c);
  }
  // A tenant on the backend and here, with a picture in storage.
  void tenantEverywhere(const std::string& id, const std::string& name) {
    const std::string path = "tenants/" + id + "/picture/face.jpg";
    EXPECT_TRUE(runTask(client->storage().upload("tenant-files", path, "face")).ok());
    Tenant t = tenant(id);
    t.tenantFirstName = name;
    t.tenantPictureUrl = client->storage().publicUrl("tenant-files", path);
    onBackend(t);
    keep(t);
    objects.insert("tenant-files/" + path);
  }
  QCoro::Task<> edit(std::string id, std::optional<std::string> name, std::optional<std::string> phone = {}) {
    const auto rows = local<Tenant>({Condition::eq("tenantId", id)});
    EXPECT_EQ(rows.size(), 1u);
    if (rows.empty()) co_return;
    TenantModel t = TenantModel::fromStoredRecord(rows.front());
    if (name) t.tenantFirstName = *name;
    if (phone) t.tenantPhone = *phone;
    auto updated = co_await repo->updateTenant(t, std::nullopt, std::nullopt, false, false);
    EXPECT_TRUE(updated.ok()) << updated.failure().message;
  }
  QCoro::Task<> sync(bool succeeds = true) {
    const SyncResult r = co_await syncToStandIn(data, client, clock);
    EXPECT_EQ(r.success, succeeds) << r.message;
  }
  void refresh() {
    auto leases = runTask(repo->getLeases(true));
    EXPECT_TRUE(leases.ok()) << leases.failure().message;
  }
  std::string localName(const std::string& id) {
    const auto rows = local<Tenant>({Condition::eq("tenantId", id)});
    return rows.empty() ? "<none>" : rows.front().tenantFirstName;
  }
  Json backendTenant(const std::string& id) { return backendRow(*harness, "tenants", id); }
  bool objectsKept() {
    std::set<std::string> stored;
    for (const auto& o : harness->backend().adminObjects())
      stored.insert(o.value("bucket", "") + "/" + o.value("path", ""));
    for (const auto& o : objects)
      if (!stored.count(o)) return false;
    return true;
  }

  int documents = 0;
  std::set<std::string> objects;  // "bucket/path" of every record's own stored object
};

TEST_F(LeaseRefreshRace, AnEditTheSyncSendsDuringTheDownloadsHoldsWhetherTheSyncSucceedsOrFails) {
  for (const bool syncFails : {false, true}) {
    SCOPED_TRACE(syncFails ? "the sync fails" : "the sync succeeds");
    const std::string t = newUuid(), c = newUuid();
    renamedBeforeARefresh(t, c);
    remote->duringDownload = [&]() -> QCoro::Task<> {
      remote->duringDownload = nullptr;
      if (syncFails) harness->backend().addFault(unavailable("/rest/v1/tenants", "POST"));
      co_await sync(!syncFails);
      harness->backend().clearFaults();
    };
    refresh();
    EXPECT_EQ(localName(t), "Kebede");
    EXPECT_EQ(backendTenant(t)["tenant_first_name"], syncFails ? "Abebe" : "Kebede");
    EXPECT_EQ(queued(), syncFails ? std::vector<std::string>{"POST tenants"} : std::vector<std::string>{});

    // The next edit of another field sends the whole row: the rename stays on both sides.
    runTask(edit(t, std::nullopt, "0911000000"));
    runTask(sync());
    refresh();
    EXPECT_EQ(localName(t), "Kebede");
    EXPECT_EQ(backendTenant(t)["tenant_first_name"], "Kebede");
    EXPECT_EQ(backendTenant(t)["tenant_phone"], "0911000000");
    EXPECT_TRUE(objectsKept());
  }
}

TEST_F(LeaseRefreshRace, ASignOutDuringTheDownloadsWritesNothingAndLosesNothing) {
  const std::string t = newUuid(), c = newUuid();
  renamedBeforeARefresh(t, c);
  onBackend(tenant(newUuid()));
  const auto contractBefore = local<Contract>();
  remote->duringDownload = [&]() -> QCoro::Task<> {
    remote->duringDownload = nullptr;
    session->setUser(std::nullopt);
    co_return;
  };
  const auto leases = runTask(repo->getLeases(true));
  ASSERT_FALSE(leases.ok());
  EXPECT_NE(leases.failure().message.find("User not authenticated."), std::string::npos);
  EXPECT_EQ(localIds<Tenant>(), std::set<std::string>{t});
  EXPECT_EQ(localName(t), "Kebede");
  EXPECT_EQ(local<Contract>(), contractBefore);
  EXPECT_EQ(queued(), std::vector<std::string>{"POST tenants"});
}

// Random interleavings of edits, refreshes (each downloading two documents, with edits and syncs at the
// downloads) and syncs over three tenants: after each schedule every edit is on the backend and here.
TEST_F(LeaseRefreshRace, NoScheduleOfEditsRefreshesAndSyncsUndoesAnEdit) {
  for (const unsigned seed : scheduleSeeds({1, 2, 3})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Schedule schedule;
    for (int k = 0; k < 3; ++k) {
      schedule.records.push_back(newUuid());
      tenantEverywhere(schedule.records.back(), "Name0");
      schedule.expected[schedule.records.back()] = "Name0";
    }
    const std::vector<std::string> decoys{newUuid(), newUuid()};
    for (const auto& d : decoys) decoy(d);
    schedule.edit = [this](std::string id, std::string name) { return edit(std::move(id), std::move(name)); };
    schedule.sync = [this] { return sync(); };
    schedule.refresh = [&](std::function<QCoro::Task<>()> atDownload) {
      for (const auto& d : decoys) newDocument(d);
      remote->duringDownload = std::move(atDownload);
      refresh();
      remote->duringDownload = nullptr;
    };
    schedule.run(seed, 8);
    runTask(sync());
    refresh();
    for (const auto& [t, name] : schedule.expected) {
      EXPECT_EQ(localName(t), name) << t;
      EXPECT_EQ(backendTenant(t)["tenant_first_name"], name) << t;
    }
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(objectsKept());
  }
}

}  // namespace
}  // namespace tenvora::test
