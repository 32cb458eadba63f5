/*
 * Sets up a complete sync environment for tests: a repository on a temporary folder, a local
 * backend with a signed-in owner, and a sync run joining the two. Calls from the run pass through
 * a recording remote, which can spoil answers, before they reach the real client, and queue reads
 * pass through a counting store. One fake clock is shared by the backend, the repository and the
 * run, so pauses and time limits pass without real waiting. A test saves or removes records, arms
 * faults or a script, calls sync() and then compares the queue, the backend rows and the recorded
 * calls.
 */
#pragma once
#include <QCoroTimer>
#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data/models/BackendRowForms.h"
#include "core/data/models/ModelDictionary.h"
#include "core/data/queue/BackendTables.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"
#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/FileRefs.h"
#include "core/data/sync/RepositorySyncStore.h"
#include "core/data/sync/SyncRun.h"
#include "core/foundation/CrashReport.h"
#include "core/foundation/Uuid.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ForwardingSyncStore.h"
#include "tests/support/RecordingCrashReporter.h"
#include "tests/support/TempHome.h"
#include "tests/support/StandInRepository.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// What a scripted call does besides reaching the stand-in.
enum class CallFault {
  none,
  lostAnswer,  // the stand-in applies it, the answer never arrives
  hang,        // the stand-in applies it, then the caller waits for ever (a process that stopped here)
};

// Every backend call of the sync, in order; a script may arm a stand-in fault before a call or spoil its answer.
class ScriptedRemote final : public SyncRemote {
 public:
  struct Call {
    std::string op;  // "upsert", "delete", "select", "probe", "upload", "removeObjects"
    // Holds the bucket name for "upload" and "removeObjects".
    std::string table;
    // Rows, ids or paths in the call; 1 for "probe" and "upload".
    std::size_t size = 0;
  };
  explicit ScriptedRemote(std::shared_ptr<SyncRemote> inner) : inner_(std::move(inner)) {}

  // The pattern shared by all the calls below: record and consult the script, let the real call
  // finish, then either pass its answer on or discard it. A fault the script arms on the backend
  // therefore already applies to this very call.
  QCoro::Task<RemoteResult<Done>> upsert(std::string table, Json rows, std::string onConflict) override {
    // The size is read here, before `rows` is moved into the inner call.
    const auto fault = before({"upsert", table, rows.size()});
    auto r = co_await inner_->upsert(table, std::move(rows), std::move(onConflict));
    if (fault == CallFault::none) co_return r;
    co_await spoil(fault);
    co_return lost();
  }
  QCoro::Task<RemoteResult<Json>> remove(std::string table, std::string key, std::vector<std::string> ids) override {
    // Recorded as "delete", the name tests must use with count() and sizes().
    const auto fault = before({"delete", table, ids.size()});
    auto r = co_await inner_->remove(table, std::move(key), std::move(ids));
    if (fault == CallFault::none) co_return r;
    co_await spoil(fault);
    co_return lost();
  }
  QCoro::Task<RemoteResult<Json>> selectIn(std::string table, std::string columns, std::string key,
                                           std::vector<std::string> ids) override {
    const auto fault = before({"select", table, ids.size()});
    auto r = co_await inner_->selectIn(table, std::move(columns), std::move(key), std::move(ids));
    if (fault == CallFault::none) co_return r;
    co_await spoil(fault);
    co_return lost();
  }
  // One probe is one entry, so count("probe") also reveals how many attempts a run made.
  QCoro::Task<RemoteResult<Json>> probe(std::string table) override {
    const auto fault = before({"probe", table, 1});
    auto r = co_await inner_->probe(table);
    if (fault == CallFault::none) co_return r;
    co_await spoil(fault);
    co_return lost();
  }
  QCoro::Task<RemoteResult<std::string>> upload(std::string bucket, std::string path, std::string bytes,
                                                std::string type) override {
    const auto fault = before({"upload", bucket, 1});
    // `bucket` and `path` are copied while the bytes are moved, so the payload is not duplicated.
    auto r = co_await inner_->upload(bucket, path, std::move(bytes), std::move(type));
    if (fault == CallFault::none) co_return r;
    co_await spoil(fault);
    co_return lost();
  }
  QCoro::Task<RemoteResult<Done>> removeObjects(std::string bucket, std::vector<std::string> paths) override {
    const auto fault = before({"removeObjects", bucket, paths.size()});
    auto r = co_await inner_->removeObjects(bucket, std::move(paths));
    if (fault == CallFault::none) co_return r;
    co_await spoil(fault);
    co_return lost();
  }
  // Passed straight through: it is not recorded and the script is not asked.
  std::string storageEndpoint() const override { return inner_->storageEndpoint(); }

  // Joins operation and table with a space, as in "upsert tenants"; tests filter on the prefix
  // "upsert ", space included.
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.op + " " + c.table);
    return out;
  }
  int count(const std::string& op) const {
    int n = 0;
    // The comparison adds 1 or 0.
    for (const auto& c : calls) n += c.op == op;
    return n;
  }
  // One entry per call, which makes batching visible: five tenants sent together give {5}, sent
  // singly {1, 1, 1, 1, 1}.
  std::vector<std::size_t> sizes(const std::string& op, const std::string& table) const {
    std::vector<std::size_t> out;
    for (const auto& c : calls)
      if (c.op == op && c.table == table) out.push_back(c.size);
    return out;
  }

  // Grows across runs until a test clears it or makeRun() replaces the remote.
  std::vector<Call> calls;
  // Runs inside each recorded call, before the backend is reached; when empty, calls go through
  // unspoiled.
  std::function<CallFault(const Call&)> script;

 private:
  CallFault before(Call call) {
    calls.push_back(call);
    // The script gets a reference into `calls`, which may dangle once another call is recorded, so
    // it must copy whatever it wants to keep.
    return script ? script(calls.back()) : CallFault::none;
  }
  // The hang is a real timer, not the fake clock: advancing the clock does not end it, so a test
  // has to abandon the waiting task. A lost answer returns from here at once.
  static QCoro::Task<> spoil(CallFault fault) {
    if (fault == CallFault::hang) co_await QCoro::sleepFor(std::chrono::hours(24));
  }
  static SyncFailure lost() { return SyncFailure::noAnswer("connection closed before the answer"); }
  std::shared_ptr<SyncRemote> inner_;
};

// The repository's store, counting its queue reads.
class CountingStore final : public ForwardingSyncStore {
 public:
  using ForwardingSyncStore::ForwardingSyncStore;
  Result<std::vector<QueueRow>> queueRows() override {
    // Counted before forwarding, so a read that fails is counted too.
    ++queueReads;
    return ForwardingSyncStore::queueRows();
  }
  int queueReads = 0;
};

// A repository with the real schema and queue on a temp product folder, the stand-in with a signed-in landlord,
// and a sync run over both whose pauses move the fake clock.
class SyncRunFixture : public ::testing::Test {
 public:
  // The order matters: the harness supplies the accounts and the client, the repository needs the
  // client and the folder, and the run needs the repository.
  void SetUp() override {
    home = std::make_unique<TempHome>();
    harness = std::make_unique<local::LocalBackendHarness>(clock);
    owner = harness->landlord("owner@example.com");
    staff = harness->staff("staff@example.com", owner.userId);
    client = harness->makeClient();
    auto signedIn = runTask(client->signInWithPassword(owner.email, owner.password));
    // A fatal failure here leaves `repo` and `run` null; GoogleTest then skips the test body but
    // still calls TearDown, which copes with null pointers.
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().toString();
    signedInUser = owner.userId;
    QDir().mkpath(picturesRoot());
    openRepository();
    makeRun();
  }

  // A repository on the product folder; a second call opens a fresh one on the same files.
  void openRepository() {
    // The lambda reads `signedInUser` at each call, so a test changes the user by assigning the
    // field, without reopening. An existing run and store keep the earlier repository until
    // makeRun() is called again.
    repo = openStandInRepository(*harness, client, [this] { return signedInUser; }, home->path(), clock);
    ASSERT_TRUE(repo);
  }

  // Replaces the remote, the store and the run together, so recorded calls, the script and the
  // read count start afresh. Call it before setting a script, or the script is lost with the old
  // remote.
  void makeRun(std::chrono::milliseconds limit = std::chrono::minutes(5)) {
    remote = std::make_shared<ScriptedRemote>(std::make_shared<BackendSyncRemote>(client));
    store = std::make_shared<CountingStore>(std::make_shared<RepositorySyncStore>(repo));
    SyncRunConfig config;
    config.repository = repo;
    config.remote = remote;
    config.store = store;
    config.clock = clock;
    // Moves the clock by the requested wait instead of sleeping, so retries finish at once while
    // the time limit still sees the time pass.
    config.pause = [c = clock](std::chrono::milliseconds wait) -> QCoro::Task<> {
      c->advance(wait);
      co_return;
    };
    // No random share in the waits, which keeps the times repeatable.
    config.jitter = [] { return 0; };
    config.timeLimit = limit;
    run = std::make_shared<SyncRun>(config);
  }

  // Blocks until the run has finished, so the queue and backend can be inspected right after it
  // returns.
  SyncResult sync(SyncProgress progress = {}) { return runTask(run->sync(std::move(progress))); }

  // --- records ---
  Property property(const std::string& id, std::optional<std::string> parent = std::nullopt) {
    return sampleProperty(owner.userId, id, std::move(parent));
  }
  Tenant tenant(const std::string& id, std::string name = "Abebe") {
    return sampleTenant(owner.userId, id, std::move(name));
  }
  PropertyLog log(const std::string& id, const std::string& propertyId) { return sampleLog(owner.userId, id, propertyId); }
  // Sets just these fields and leaves the rest at their defaults; the caller passes the ids of the
  // tenant and property it belongs to.
  Contract contract(const std::string& id, const std::string& tenantId, const std::string& propertyId) {
    Contract c;
    c.contractId = id;
    c.userId = owner.userId;
    c.tenantId = tenantId;
    c.propertyId = propertyId;
    c.contractStartDate = DateTime::utc(2026, 1, 1);
    return c;
  }
  Agreement agreement(const std::string& id, const std::string& contractId, const std::string& propertyId) {
    Agreement a;
    a.agreementId = id;
    a.contractId = contractId;
    a.userId = owner.userId;
    a.propertyId = propertyId;
    a.paymentCycle = 1;
    a.rentPrice = 5000;
    return a;
  }
  Payment payment(const std::string& id, const std::string& agreementId, const std::string& propertyId) {
    Payment p;
    p.paymentId = id;
    p.agreementId = agreementId;
    p.userId = owner.userId;
    p.propertyId = propertyId;
    // Equal to the rent set in agreement(), so one payment covers one cycle's price.
    p.paidAmount = 5000;
    p.actualPayedDate = DateTime::utc(2026, 1, 5);
    return p;
  }
  UserPropertyAccess grant(const std::string& userId, const std::string& propertyId) {
    return UserPropertyAccess::make(userId, propertyId);
  }

  void save(const StoredRecord& record) { saveRecord(*repo, record); }
  void saveLocalOnly(const StoredRecord& record) {
    // Visits the record's actual type to pick the matching overload. The assertion works inside
    // the lambda because that returns void, and a failure there does not stop the calling test.
    std::visit([this](const auto& r) { ASSERT_TRUE(repo->upsertLocalOnly(r).ok()); }, record);
  }
  void remove(const StoredRecord& record) { removeRecord(*repo, record); }
  // Goes straight into the backend's table, so neither the local queue nor `remote->calls` sees
  // it.
  void onBackend(const std::string& table, Json row) { harness->backend().adminInsert(table, row); }

  // --- queue and backend state ---
  std::size_t queued() { return repo->queueRowsOfSignedInUser().size(); }
  std::set<std::string> backendIds(const std::string& table) { return test::backendIds(*harness, table); }
  Json backendRow(const std::string& table, const std::string& id) { return test::backendRow(*harness, table, id); }
  // A stand-in fault on the next `times` requests under the path (-1: until cleared).
  void failNext(const std::string& path, const std::string& method, int times, int status = 503) {
    local::FaultRule rule;
    // Matches by prefix, so longer paths that begin with the same text are affected as well.
    rule.pathPrefix = path;
    rule.method = method;
    rule.action = local::FaultRule::Action::respond;
    rule.status = status;
    rule.body = R"({"code":"","message":"Service Unavailable","details":null,"hint":null})";
    rule.remaining = times;
    // Rules are added to those already armed; clearFaults() on the backend lifts them.
    harness->backend().addFault(rule);
  }

  void TearDown() override {
    // The run shares ownership of the repository through its config, so it is released first.
    run.reset();
    repo.reset();
  }

  // Declared first and so destroyed last: the folder outlives the members that use files in it.
  std::unique_ptr<TempHome> home;
  LogLines logs;
  // Created with the fixture because SetUp hands it to the harness. It stands still until a pause
  // or a test advances it.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 1, 15, 9, 0));
  std::unique_ptr<local::LocalBackendHarness> harness;
  local::LocalBackend::Account owner;
  local::LocalBackend::Account staff;  // a team member of the owner, for access grants
  std::shared_ptr<BackendClient> client;
  // Separate from the client's own session: clearing it makes the repository see nobody while the
  // client stays signed in.
  std::optional<std::string> signedInUser;
  std::shared_ptr<DataRepository> repo;
  std::shared_ptr<ScriptedRemote> remote;
  std::shared_ptr<CountingStore> store;
  std::shared_ptr<SyncRun> run;
};

}  // namespace tenvora::test
