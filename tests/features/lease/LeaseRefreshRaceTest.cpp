#include "core/data/repository/RefreshWindow.h"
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

// Random schedules over three tenants with pictures (edits, creates, deletes, syncs that succeed or fail,
// refreshes downloading two documents with changes, sign-outs and account switches at the downloads), checked
// after every step: no local tenant older than the user's edit, no deleted one back, every unsent edit queued,
// every other record's stored object kept. The answer is the first broken invariant, empty when none.
class LeaseSchedule : public LeaseRefreshRace {
 public:
  std::string runSchedule(unsigned seed, int steps) {
    const auto other = harness->landlord("other" + std::to_string(seed) + "@example.com");
    Schedule schedule;
    for (int k = 0; k < 3; ++k) {
      const std::string t = newUuid();
      tenantEverywhere(t, "Name0");
      schedule.expected[t] = "Name0";
    }
    const std::vector<std::string> decoys{newUuid(), newUuid()};
    for (const auto& d : decoys) decoy(d);
    refresh();
    schedule.edit = [this](std::string id, std::string name) { return edit(std::move(id), std::move(name)); };
    schedule.create = [this](std::string name) -> QCoro::Task<std::optional<std::string>> {
      TenantModel t;
      t.tenantFirstName = name;
      auto made = co_await repo->createTenant(userModel(owner.userId, UserRole::landlord), {}, {}, t);
      EXPECT_TRUE(made.ok()) << made.failure().message;
      co_return made.ok() ? made.value().tenantId : std::nullopt;
    };
    schedule.remove = [this](std::string id) -> QCoro::Task<> {
      for (auto it = objects.begin(); it != objects.end();)  // its own objects may go with it
        it = it->find(id) != std::string::npos ? objects.erase(it) : std::next(it);
      auto removed = co_await repo->removeTenant(id);
      EXPECT_TRUE(removed.ok()) << removed.failure().message;
    };
    schedule.sync = [this](bool fails) { return syncFailingOrNot(data, client, clock, harness->backend(), fails); };
    schedule.refresh = [&](std::function<QCoro::Task<>()> atDownload) {
      for (const auto& d : decoys) newDocument(d);
      remote->duringDownload = std::move(atDownload);
      (void)runTask(repo->getLeases(true));  // fails when the user went meanwhile
      remote->duringDownload = nullptr;
    };
    schedule.signOut = [this] { session->setUser(std::nullopt); };
    schedule.switchAccount = [this, other] { session->setUser(userModel(other.userId, UserRole::landlord)); };
    schedule.restore = [this] { session->setUser(userModel(owner.userId, UserRole::landlord)); };
    schedule.check = [&]() -> std::string {
      for (const auto& [t, name] : schedule.expected) {
        const auto rows = local<Tenant>({Condition::eq("tenantId", t)});
        const Json onBackend = backendTenant(t);
        const auto held = rows.empty() ? std::nullopt : std::optional<std::string>(rows.front().tenantFirstName);
        const auto sent = onBackend.is_null() ? std::nullopt : std::optional<std::string>(onBackend.value("tenant_first_name", ""));
        if (auto broken = recordViolation("tenant " + t, name, held, sent, queueWrites(*data, "tenants", t)); !broken.empty())
          return broken;
      }
      if (!objectsKept()) return "a stored object of another record is gone";
      return {};
    };
    schedule.run(seed, steps);
    return schedule.violation;
  }
};

TEST_F(LeaseSchedule, NoScheduleBreaksAnInvariantAtAnyStep) {
  expectEveryStepHolds([this](unsigned seed) { return runSchedule(seed, 14); });
}

// The same schedules with the refresh window switched off: a step of one of them shows the stale write.
TEST_F(LeaseSchedule, WithoutTheRefreshWindowASchedulesStepBreaksAnInvariant) {
  expectAStepBreaksWithoutTheWindow([this](unsigned seed) { return runSchedule(seed, 14); });
}

}  // namespace
}  // namespace tenvora::test
