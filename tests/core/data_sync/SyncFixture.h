#pragma once
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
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
#include "core/data/sync/SyncEngine.h"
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

// Every call the sync made to the backend, in order, with its size; the calls reach the stand-in.
class RecordingRemote final : public SyncRemote {
 public:
  // For upserts, size is the number of rows and items stays empty, so tests check upserted ids on
  // the backend instead. A probe or an upload counts as size 1.
  struct Call {
    std::string op;  // "upsert", "delete", "select", "probe", "upload", "removeObjects"
    std::string table;
    std::size_t size = 0;
    std::vector<std::string> items;  // ids, object paths or the upload path
  };
  explicit RecordingRemote(std::shared_ptr<SyncRemote> inner) : inner_(std::move(inner)) {}

  QCoro::Task<RemoteResult<Done>> upsert(std::string table, Json rows, std::string onConflict) override {
    // Recorded before the call is forwarded, so attempts that fail are in the list too. The size
    // must be read here, because rows is moved away below.
    calls.push_back({"upsert", table, rows.size(), {}});
    // The hook runs before the request leaves, so a fault armed in it hits this very request.
    // Upserts and deletes share the counter: after one upsert, the first delete gets index 1.
    if (beforeWrite) beforeWrite(calls.back(), writes++);
    co_return co_await inner_->upsert(table, std::move(rows), std::move(onConflict));
  }
  QCoro::Task<RemoteResult<Json>> remove(std::string table, std::string key, std::vector<std::string> ids) override {
    calls.push_back({"delete", table, ids.size(), ids});
    if (beforeWrite) beforeWrite(calls.back(), writes++);
    if (deletesIgnored) co_return Json::array();  // as a backend answers a delete its policies do not allow
    co_return co_await inner_->remove(table, std::move(key), std::move(ids));
  }
  QCoro::Task<RemoteResult<Json>> selectIn(std::string table, std::string columns, std::string key,
                                           std::vector<std::string> ids) override {
    calls.push_back({"select", table, ids.size(), ids});
    co_return co_await inner_->selectIn(table, std::move(columns), std::move(key), std::move(ids));
  }
  QCoro::Task<RemoteResult<Json>> probe(std::string table) override {
    calls.push_back({"probe", table, 1, {}});
    co_return co_await inner_->probe(table);
  }
  QCoro::Task<RemoteResult<std::string>> upload(std::string bucket, std::string path, std::string bytes,
                                                std::string type) override {
    calls.push_back({"upload", bucket, 1, {path}});
    co_return co_await inner_->upload(bucket, path, std::move(bytes), std::move(type));
  }
  QCoro::Task<RemoteResult<Done>> removeObjects(std::string bucket, std::vector<std::string> paths) override {
    calls.push_back({"removeObjects", bucket, paths.size(), paths});
    co_return co_await inner_->removeObjects(bucket, std::move(paths));
  }
  std::string storageEndpoint() const override { return inner_->storageEndpoint(); }

  // The sizes of the calls of one kind to one table, in order.
  std::vector<std::size_t> sizes(const std::string& op, const std::string& table) const {
    std::vector<std::size_t> out;
    for (const auto& c : calls)
      if (c.op == op && c.table == table) out.push_back(c.size);
    return out;
  }
  // Keeps the order across tables and kinds of call, which sizes() loses, as strings such as
  // "upsert tenants".
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.op + " " + c.table);
    return out;
  }
  std::vector<Call> calls;
  // Called before each upsert or delete with its index among them: tests arm stand-in faults from here.
  std::function<void(const Call&, int)> beforeWrite;
  int writes = 0;
  bool deletesIgnored = false;

 private:
  std::shared_ptr<SyncRemote> inner_;
};

// The repository's store, with local reads that fail for chosen ids.
class FaultyStore final : public ForwardingSyncStore {
 public:
  using ForwardingSyncStore::ForwardingSyncStore;
  Result<std::optional<StoredRecord>> record(const std::string& table, const std::string& id) override {
    // Only the id is compared, so a listed id fails in whichever table it is looked up.
    if (failingReads.count(id)) return Failure::cache("disk I/O error");
    return ForwardingSyncStore::record(table, id);
  }
  Result<bool> exists(const std::string& table, const std::string& id) override {
    if (failingReads.count(id)) return Failure::cache("disk I/O error");
    return ForwardingSyncStore::exists(table, id);
  }
  Result<int> deleteQueueRows(const std::vector<std::int64_t>& ids) override {
    // The counter moves on even when the deletion fails, so exactly one call fails and a repeated
    // attempt gets the next index. With the default of -1 no call matches.
    if (queueDeletes++ == failQueueDeleteAt) return Failure::cache("database is locked");
    return ForwardingSyncStore::deleteQueueRows(ids);
  }
  std::set<std::string> failingReads;
  int queueDeletes = 0;
  int failQueueDeleteAt = -1;  // the index of the queue deletion that fails
};

// A repository with the real local schema and queue, a stand-in backend with a signed-in landlord, and the
// sync engine over both, its pauses taken from a fake clock.
class SyncFixture : public ::testing::Test {
 public:
  // Also called again by table-driven tests: every case starts in a fresh world.
  void SetUp() override {
    // Users go before what they use: the engine first, the harness after its client, and the home
    // directory last, since the repository was opened inside it. The clock and the captured log
    // lines are not renewed, so time advanced by one case carries over to the next.
    engine.reset();
    remote.reset();
    store.reset();
    repo.reset();
    client.reset();
    harness.reset();
    home.reset();
    pauses.clear();
    home = std::make_unique<TempHome>();
    harness = std::make_unique<local::LocalBackendHarness>(clock);
    owner = harness->landlord("owner@example.com");
    client = harness->makeClient();
    auto signedIn = runTask(client->signInWithPassword(owner.email, owner.password));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().toString();

    // The lambda holds its own copy of the user id, so it does not depend on the fixture's owner
    // being left unchanged.
    repo = openStandInRepository(*harness, client, [id = owner.userId] { return std::optional<std::string>(id); },
                                 home->path(), clock);
    ASSERT_TRUE(repo);

    store = std::make_shared<FaultyStore>(std::make_shared<RepositorySyncStore>(repo));
    remote = std::make_shared<RecordingRemote>(std::make_shared<BackendSyncRemote>(client));
    QDir().mkpath(picturesRoot());
    SyncEngineDeps deps;
    deps.store = store;
    deps.remote = remote;
    deps.clock = clock;
    // A wait costs no real time: it is noted in pauses, the shared clock jumps by the same amount,
    // and the coroutine finishes at once. Tests can thus check the waits themselves.
    deps.pause = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
      pauses.push_back(wait);
      clock->advance(wait);
      co_return;
    };
    // A constant in place of a random value keeps the recorded waits the same from run to run.
    deps.jitter = [] { return 123; };
    engine = std::make_unique<SyncEngine>(deps);
    // Tests call the engine's table methods directly, so the run they belong to is begun here.
    engine->beginRun();
  }

  // --- records ---
  Property property(const std::string& id, std::optional<std::string> parent = std::nullopt) {
    return sampleProperty(owner.userId, id, std::move(parent));
  }
  Tenant tenant(const std::string& id) { return sampleTenant(owner.userId, id); }
  PropertyLog log(const std::string& id, const std::string& propertyId) { return sampleLog(owner.userId, id, propertyId); }

  // The record's id must be set, since the optional is dereferenced unchecked. A kind of record
  // without a branch here yields an empty string.
  static std::string idOf(const StoredRecord& r) {
    return std::visit(
        [](const auto& m) -> std::string {
          using T = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<T, Property>) return *m.propertyId;
          else if constexpr (std::is_same_v<T, Tenant>) return *m.tenantId;
          else if constexpr (std::is_same_v<T, PropertyLog>) return *m.logId;
          else if constexpr (std::is_same_v<T, Contract>) return *m.contractId;
          else if constexpr (std::is_same_v<T, Agreement>) return *m.agreementId;
          else if constexpr (std::is_same_v<T, Payment>) return *m.paymentId;
          else return {};
        },
        r);
  }

  void save(const StoredRecord& record) { saveRecord(*repo, record); }
  // Writes the record locally only (as rows fetched from the backend are kept).
  void saveLocalOnly(const StoredRecord& record) { ASSERT_TRUE(store->writeLocalOnly(record).ok()); }
  void remove(const StoredRecord& record) { removeRecord(*repo, record); }
  // Deletes the record locally only.
  void forgetLocally(const StoredRecord& record) {
    std::visit([this](const auto& r) { ASSERT_TRUE(repo->deleteLocalOnly(r).ok()); }, record);
  }
  // Puts a row straight into the backend.
  void onBackend(const std::string& table, const StoredRecord& record) {
    // Goes around RecordingRemote, so the row does not show up in calls. The record must have a
    // backend form, as the result of toBackendRow is dereferenced without a check.
    harness->backend().adminInsert(table, *toBackendRow(record, clock->now()));
  }

  // --- queue and backend state ---
  std::vector<PendingJob> jobs(const std::string& groupKey) {
    // The key joins table and operation, as in "tenants-UPSERT". The queue is read afresh on each
    // call, and the group is copied out because the grouping it points into ends with this
    // function. No matching group gives an empty list.
    auto loaded = engine->loadPendingJobs();
    EXPECT_TRUE(loaded.ok());
    auto groups = groupJobsByTableAndOperation(loaded.value());
    const auto* group = findGroup(groups, groupKey);
    return group ? *group : std::vector<PendingJob>{};
  }
  // A record with several queued jobs appears once, so three edits of one tenant give one id here
  // but 3 from queued().
  std::set<std::string> queuedIds() {
    std::set<std::string> ids;
    const auto loaded = engine->loadPendingJobs();
    for (const auto& job : loaded.value()) ids.insert(job.entityId);
    return ids;
  }
  std::size_t queued() { return engine->loadPendingJobs().value().size(); }
  std::set<std::string> backendIds(const std::string& table) { return test::backendIds(*harness, table); }
  Json backendRow(const std::string& table, const std::string& id) { return test::backendRow(*harness, table, id); }
  // A fault on the stand-in for the next `times` requests of `method` under `path`.
  void failNext(const std::string& path, const std::string& method, int times, int status = 503,
                local::FaultRule::Action action = local::FaultRule::Action::respond, std::string body = {}) {
    local::FaultRule rule;
    rule.pathPrefix = path;
    rule.method = method;
    rule.action = action;
    rule.status = status;
    // An empty body selects this default error object, so the engine gets JSON it can parse along
    // with the status.
    rule.body = body.empty() ? R"({"code":"","message":"Service Unavailable","details":null,"hint":null})" : body;
    rule.remaining = times;
    harness->backend().addFault(rule);
  }

  std::vector<std::string> newIds(int n) {
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.push_back(newUuid());
    return ids;
  }

  QString pictureFile(const QString& name, const QByteArray& bytes = "jpeg bytes") {
    const QString path = picturesRoot() + "/" + name;
    // The name may contain subdirectories, which must exist before the file can be opened for
    // writing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // canonicalFilePath gives an empty string for a missing file, so it is asked only after open
    // has created it. Buffered bytes reach the disk when f is destroyed on return.
    return QFileInfo(path).canonicalFilePath();
  }
  std::string storageUrl(const std::string& bucket, const std::string& path) {
    return client->storage().publicUrl(bucket, path);
  }

  void TearDown() override {
    // The engine was given the store, and the store wraps the repository; releasing them in this
    // order leaves no user behind when the repository goes.
    engine.reset();
    store.reset();
    repo.reset();
  }

  // Declared first and therefore destroyed last, so the directory outlives whatever still has
  // files open in it.
  std::unique_ptr<TempHome> home;
  LogLines logs;
  // Starts at a fixed instant, so timestamps written during a test can be predicted.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 1, 15, 9, 0));
  std::unique_ptr<local::LocalBackendHarness> harness;
  local::LocalBackend::Account owner;
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<DataRepository> repo;
  std::shared_ptr<FaultyStore> store;
  std::shared_ptr<RecordingRemote> remote;
  std::vector<std::chrono::milliseconds> pauses;
  std::unique_ptr<SyncEngine> engine;
};

}  // namespace tenvora::test
