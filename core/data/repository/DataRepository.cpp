/*
 * Joins the local store and the queue of backend writes. A synced write goes to both through the
 * write store, and only then, if the client's mode allows, is the request sent; a failed send
 * leaves the write's result untouched. initialize() must succeed first, since it opens the store
 * that the other operations check for. Sign-in, quarantine and restore take turns through one
 * coroutine lock. Jobs on the store's worker thread use a connection of their own, which active()
 * selects for the methods that go through it.
 */
#include "core/data/repository/DataRepository.h"

#include <QCoroFuture>
#include <QDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <future>
#include <unordered_set>

#include "core/backend/http/NetworkHttpClient.h"
#include "core/data/queue/BackendTables.h"
#include "core/data/schema/LocalStoreCheck.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"
#include "core/data/queue/CancelPendingDeletes.h"
#include "core/data/queue/QueueUrls.h"
#include "core/backend/rest/RestRequests.h"
#include "core/data/repository/RecordFiles.h"
#include "core/data/repository/RemoteTables.h"
#include "core/foundation/AppLog.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {
namespace {
// The connection the store's worker thread works through, for the repository that lent it.
struct LentStore {
  const DataRepository* owner = nullptr;
  WriteStore* store = nullptr;
};
// Being thread-local, the loan shows only on the worker thread; other threads keep using the
// repository's own connection meanwhile.
thread_local LentStore lentStore;

// One job at a time: a second write would only wait for the first one's write lock.
QThreadPool& storeWorkerPool() {
  static QThreadPool pool;
  // The initializer of a function-local static runs once, even with several threads calling, so
  // the limit is in place before the pool is first handed out.
  static const bool once = [] {
    pool.setMaxThreadCount(1);
    return true;
  }();
  (void)once;
  return pool;
}

// Returned by reference so that configure() can fill it; null until then.
std::shared_ptr<DataRepository>& configuredRepository() {
  static std::shared_ptr<DataRepository> repository;
  return repository;
}

// The folder of both databases. There is no fallback: a store written to whatever folder the process
// happens to run in would be found by nobody.
Result<QString> resolveFolder(const QString& configured) {
  // An empty setting means the product folder; a configured folder is created with its missing
  // parents.
  if (configured.isEmpty()) {
    auto folder = ensureProductFolder();
    if (!folder) {
      const std::string error = productFolderPath().toStdString() + ": " + folder.failure().message;
      appLog("DB path error: " + error, LogLevel::error);
      return Failure::cache("DB path error: " + error);
    }
    return folder;
  }
  if (QDir().mkpath(configured)) return configured;
  appLog("DB path error: cannot create " + configured.toStdString(), LogLevel::error);
  return Failure::cache("DB path error: cannot create " + configured.toStdString());
}

std::string pathIn(const QString& folder, const char* name) { return QDir(folder).filePath(name).toStdString(); }

// A store of a newer build is never migrated or opened for writing (start-up's page sets it aside first).
VoidResult notNewer(const std::string& path) {
  const auto version = recordedSchemaVersion(path);
  // A file without a recorded version passes, as does one exactly at the newest version. With a
  // newest version of 7, a file at 7 opens and one at 8 is refused.
  if (!version || *version <= kNewestSchemaVersion) return {};
  return Failure::cache("The local file " + path + " was written by a newer version (schema " +
                        std::to_string(*version) + ")");
}
}  // namespace

// Builds a repository that is not registered as the shared one; only configure() does that. It
// still needs initialize() before use.
Result<std::shared_ptr<DataRepository>> DataRepository::create(DataRepositoryConfig config) {
  if (!config.backendUrl.starts_with("http")) return Failure::server("Invalid Supabase URL: " + config.backendUrl);
  return std::shared_ptr<DataRepository>(new DataRepository(std::move(config)));
}

VoidResult DataRepository::configure(DataRepositoryConfig config) {
  if (!config.backendUrl.starts_with("http")) return Failure::server("Invalid Supabase URL: " + config.backendUrl);
  // A second call succeeds but keeps the first repository, and its config is dropped. The URL is
  // checked before this, so a bad one fails even when a repository exists.
  if (configuredRepository()) {
    appLog("DataRepository is already configured", LogLevel::warning);
    return {};
  }
  auto created = create(std::move(config));
  if (!created) return created.failure();
  configuredRepository() = std::move(created.value());
  appLog("DataRepository configured", LogLevel::info);
  return {};
}

Result<std::shared_ptr<DataRepository>> DataRepository::instance() {
  if (!configuredRepository())
    return Failure::cache("DataRepository is not configured. Call DataRepository.configure first.");
  return configuredRepository();
}

DataRepository::DataRepository(DataRepositoryConfig config) : config_(std::move(config)) {
  if (!config_.clock) config_.clock = systemClock();
  // Has to come before the conditional client is built, as that takes config_.httpClient as its
  // inner client.
  if (!config_.httpClient) config_.httpClient = std::make_shared<NetworkHttpClient>();
  // The wrapper starts in offlineFirst, so nothing is sent until some caller switches its mode.
  conditional_ = std::make_shared<ConditionalHttpClient>(config_.httpClient, config_.accessToken, config_.anonKey);
  syncStats_ = Json{{"lastSyncAttempt", nullptr},
                    {"successfulSyncs", 0},
                    {"failedSyncs", 0},
                    {"totalOperationsProcessed", 0},
                    {"lastError", nullptr}};
}

// Opens, migrates and joins both databases. A set store_ is the mark of success: a repeated call
// returns at once, and a failure clears it so that the call can be tried again.
VoidResult DataRepository::initialize() {
  if (store_) return {};
  try {
    auto folder = resolveFolder(config_.folder);
    if (!folder) return folder.failure();
    folder_ = folder.value();
    const std::string localPath = pathIn(folder_, kLocalFileName);
    localPath_ = localPath;
    const std::string queuePath = pathIn(folder_, OfflineRequestQueue::kFileName.data());
    // Checked before either file is opened, so a store of a newer build is left untouched.
    if (auto ok = notNewer(localPath); !ok) return ok;
    // The queue file opens meanwhile: a new one is switched to WAL first, a few syncs of its own.
    auto queueOpened = std::async(std::launch::async, [&queuePath] { return sqlite::Database::open(queuePath); });
    // Migrated on a connection of its own: the write connection's main database is the queue file.
    // Under WAL each migration stays one atomic commit without a sync of its own: a power cut can
    // only lose the last migrations with their version rows, and those run again at the next start.
    auto local = sqlite::Database::open(localPath, {.wal = true, .synchronousFull = false, .foreignKeys = true});
    // A configured migrateLocal replaces the built-in migrations. Their failure result is turned
    // into an exception, so it takes the same way out as one thrown by SQLite.
    if (config_.migrateLocal) config_.migrateLocal(*local);
    else if (auto migrated = applyMigrations(*local, schemaMigrations()); !migrated)
      throw std::runtime_error(migrated.failure().message);
    // Closed only once the write connection holds the file too: closed before, it would be the file's
    // last connection and fold the log into the file (two syncs) just to have the log made again. The
    // write connection's first full commit to the file syncs the migrations' frames with its own.
    store_ = WriteStore::open(queueOpened.get(), localPath, config_.clock);
    local.reset();
    queueClient_ = std::make_shared<OfflineQueueClient>(store_->queue(), conditional_,
                                                        OfflineQueueClient::defaultIgnoredPaths(),
                                                        config_.currentUserId);
    QueueQuarantine::Deps deps{store_->queue(),
                               conditional_,
                               config_.backendUrl,
                               folder_,
                               [this](const std::string& table, const std::string& id) {
                                 // The Result is handed on as it is, so a failed read reaches the
                                 // quarantine as a failure and not as "missing".
                                 return checkExistsLocally(table, id);
                               },
                               config_.existsRemotely};
    // Without a configured reader the check answers with a network failure. An empty set would
    // instead claim that none of the records exist on the backend.
    if (!deps.existsRemotely) {
      deps.existsRemotely = [](std::string, std::string, std::vector<std::string>)
          -> QCoro::Task<Result<std::set<std::string>>> { co_return Failure::network("no backend reader configured"); };
    }
    quarantine_ = std::make_unique<QueueQuarantine>(std::move(deps));
    // Comes last, once the client and the quarantine exist; it also unlocks a row that a crashed
    // send left locked.
    store_->queue()->start();
    return {};
  } catch (const std::exception& e) {
    store_.reset();
    return guardFailure("initialize", e);
  }
}

VoidResult DataRepository::requireInitialized() const {
  if (!store_) return Failure::cache("DataRepository is not initialized. Call DataRepository.initialize first.");
  return {};
}

// The operation's name goes to the log only; the returned failure carries just the exception's
// text.
Failure DataRepository::guardFailure(const std::string& operation, const std::exception& e) const {
  appLog("Error in DataRepository." + operation + ": " + e.what(), LogLevel::error);
  return Failure::cache(e.what());
}

// Trailing slashes are cut from a copy, so a base URL ending in "//" loses both and paths can be
// appended with a single one.
BackendConfig DataRepository::backendConfig() const {
  std::string url = config_.backendUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return BackendConfig{url, config_.anonKey};
}

// The owner check matters with more than one repository: they share the worker thread, and a job
// of one must not lend its connection to another. Call it only after store_ is known to be set.
WriteStore& DataRepository::active() const {
  return lentStore.owner == this && lentStore.store ? *lentStore.store : *store_;
}

// Runs `work` on the worker thread with a second connection, while the calling coroutine waits
// without blocking its thread. Repository methods that go through active() use that connection
// during the job.
QCoro::Task<Result<bool>> DataRepository::onStoreWorker(const std::function<Result<bool>()>& work) {
  if (auto ready = requireInitialized(); !ready) co_return ready.failure();
  std::unique_ptr<WriteStore> beside;
  try {
    beside = store_->openBeside(config_.clock);
  } catch (const std::exception& e) {
    co_return guardFailure("onStoreWorker", e);
  }
  QFuture<Result<bool>> done =
      QtConcurrent::run(&storeWorkerPool(), [this, store = std::move(beside), work]() {
        lentStore = {this, store.get()};
        auto ran = work();
        lentStore = {};
        return ran;
      });
  co_await done;
  co_return done.takeResult();
}

// A missing provider and an empty id both mean that nobody is signed in, so no write is ever
// recorded under an empty owner.
std::optional<std::string> DataRepository::currentUserId() const {
  if (!config_.currentUserId) return std::nullopt;
  auto id = config_.currentUserId();
  if (id && id->empty()) return std::nullopt;
  return id;
}

// Tries to send a request that is already in the queue. Error answers and exceptions are only
// logged, because the local write has succeeded by then and a later sync can send the row.
QCoro::Task<> DataRepository::sendIfAllowed(std::int64_t rowId, HttpRequest request) {
  // In offlineFirst the conditional client refuses every request: the row simply stays, unsent.
  if (conditional_->mode() == ClientMode::offlineFirst) co_return;
  try {
    const HttpResponse response = co_await queueClient_->sendRecorded(rowId, std::move(request));
    if (!response.success())
      appLog("Backend write stays queued (status " + std::to_string(response.status) + ")", LogLevel::debug);
  } catch (const std::exception& e) {
    appLog(std::string("Backend write stays queued: ") + e.what(), LogLevel::debug);
  }
}

// Returns the local row's id once the local write and the queue entry are stored; success says
// nothing about the backend having the row.
QCoro::Task<Result<std::int64_t>> DataRepository::upsertRow(RecordWrite write) {
  if (auto ready = requireInitialized(); !ready) co_return ready.failure();
  // The key filter stays in the URL: it tells the queue which record the write is about.
  const HttpRequest request = buildUpsertRequest(backendConfig(), RestQuery(write.remoteTable).eq(write.keyColumn, write.keyValue),
                                                 write.remoteRow, UpsertOptions{.onConflict = write.onConflict});
  std::int64_t localId = 0;
  OfflineRequestQueue::Recorded recorded;
  try {
    // Both parts go through one call, so an exception from the local write ends here with nothing
    // sent.
    recorded = store_->writeAndQueue(
        [&](sqlite::Database& db) { localId = local_store::write(db, write.localTable, write.cells, write.localId); },
        request, currentUserId());
  } catch (const std::exception& e) {
    co_return guardFailure("upsert", e);
  }
  // Must follow the recording: sendRecorded needs the row's id.
  co_await sendIfAllowed(recorded.rowId, request);
  co_return localId;
}

// The result tells whether a local row was removed. Without a localId the DELETE is still queued,
// so the backend record goes too, and the result is false.
QCoro::Task<Result<bool>> DataRepository::deleteRow(RecordDelete del) {
  if (auto ready = requireInitialized(); !ready) co_return ready.failure();
  const HttpRequest request =
      buildDeleteRequest(backendConfig(), RestQuery(del.remoteTable).eq(del.keyColumn, del.keyValue));
  bool deleted = false;
  OfflineRequestQueue::Recorded recorded;
  try {
    recorded = store_->writeAndQueue(
        [&](sqlite::Database& db) {
          if (!del.localId) return;
          // Has to run before remove(), since the file URLs are read from the row itself.
          noteFilesOfDeleted(db, del);
          deleted = local_store::remove(db, del.localTable, *del.localId);
        },
        request, currentUserId());
  } catch (const std::exception& e) {
    co_return guardFailure("delete", e);
  }
  co_await sendIfAllowed(recorded.rowId, request);
  co_return deleted;
}

void DataRepository::noteFilesOfDeleted(sqlite::Database& db, const RecordDelete& del) {
  // Read before the row goes, in the delete's own transaction: once it is gone nothing tells its files.
  if (!del.localId) return;
  const auto urls = remoteFilesOfLocalRow(db, del.localTable, *del.localId, backendConfig().storageUrl());
  // The note carries the signed-in account, so that the files, like queued rows, belong to the one
  // that made the delete.
  if (!urls.empty()) store_->deletedFiles().note(del.remoteTable, del.keyValue, urls, currentUserId());
}

// Writes a row without queueing a request, so the backend never learns of it from here.
Result<std::int64_t> DataRepository::upsertLocalOnlyRow(const std::string& localTable, const LocalCells& cells,
                                                           std::optional<std::int64_t> localId) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  try {
    // Inside a batch the batch's transaction holds the write; a savepoint per row would only cost.
    if (active().db().inTransaction()) return local_store::write(active().db(), localTable, cells, localId);
    // Outside a batch the row gets a transaction of its own, and the id is returned only after the
    // commit.
    auto tx = active().db().transaction();
    const auto id = local_store::write(active().db(), localTable, cells, localId);
    tx.commit();
    return id;
  } catch (const std::exception& e) {
    return guardFailure("upsertLocalOnly", e);
  }
}

// Here a missing localId is a failure, unlike in deleteRow, because no backend request is left to
// make.
Result<bool> DataRepository::deleteLocalOnlyRow(const std::string& localTable, std::optional<std::int64_t> localId) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  if (!localId) return Failure::cache("The record has no local row to delete");
  try {
    return local_store::remove(active().db(), localTable, *localId);
  } catch (const std::exception& e) {
    return guardFailure("deleteLocalOnly", e);
  }
}

// Each call opens a new connection that the caller owns. Its main database is an empty one in
// memory, and the store's file is attached as `local`.
Result<std::unique_ptr<sqlite::Database>> DataRepository::openReader() const {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  try {
    auto db = sqlite::Database::open(":memory:", {.wal = false, .synchronousFull = false, .readOnly = true});
    // Binding the path as a parameter spares escaping quotes in it.
    db->execute("ATTACH DATABASE ? AS local", {localPath_});
    return db;
  } catch (const std::exception& e) {
    return Failure::cache(std::string("Failed to open a reader of the local store: ") + e.what());
  }
}

Result<std::vector<sqlite::Row>> DataRepository::selectRows(const std::string& localTable,
                                                            const std::vector<Condition>& where) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  try {
    return local_store::select(active().db(), localTable, where);
  } catch (const std::exception& e) {
    return guardFailure("get", e);
  }
}

Result<std::vector<sqlite::Row>> DataRepository::selectRows(const std::string& localTable, const LocalQuery& query) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  try {
    return local_store::select(active().db(), localTable, query);
  } catch (const std::exception& e) {
    return guardFailure("get", e);
  }
}

Result<bool> DataRepository::checkExistsLocally(const std::string& table, const std::string& id) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  const auto* known = backendTableByName(table);
  // A table that is not in the list cannot be looked up, so its records count as present.
  if (!known) return true;
  try {
    // The model type serves as the local table's name, while `table` is the backend's.
    return local_store::exists(active().db(), std::string(known->modelType), std::string(known->keyColumn), id);
  } catch (const std::exception& e) {
    return Failure::cache(e.what());
  }
}

// Gives a plain yes or no. A failed read is logged and answered with true, so that an error is not
// mistaken for a missing record.
bool DataRepository::existsLocally(const std::string& table, const std::string& id) {
  auto answer = checkExistsLocally(table, id);
  if (answer) return answer.value();
  appLog("Error verifying entity existence for " + table + "/" + id + ": " + answer.failure().message, LogLevel::error);
  return true;
}

// With nobody signed in the list is empty, even if rows are queued, because rows may be sent only
// in their owner's session.
std::vector<QueueRow> DataRepository::queueRowsOfSignedInUser() {
  const auto user = currentUserId();
  if (!user || !store_) return {};
  return store_->queue()->queueRowsOf(*user);
}

int DataRepository::cancelPendingDeletes(const std::string& modelType, const std::string& keyColumn,
                                         const std::vector<std::string>& ids) {
  const auto table = remoteTableFor(modelType);
  if (!table || !store_) return 0;
  try {
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return tenvora::cancelPendingDeletes(*active().queue(), config_.backendUrl, *table, keyColumn, ids);
  } catch (const std::exception& e) {
    appLog(std::string("Error in DataRepository.cancelPendingDeletes: ") + e.what(), LogLevel::error);
    return 0;
  }
}

// Cancels queued deletes only for those of `ids` that exist locally again; for the rest the delete
// stays queued.
int DataRepository::cancelDeletesOfRevived(const std::string& modelType, const std::string& keyColumn,
                                           const std::vector<std::string>& ids) {
  const auto table = remoteTableFor(modelType);
  if (!table || !store_ || ids.empty()) return 0;
  try {
    std::unordered_set<std::string> asked(ids.begin(), ids.end());
    std::vector<std::string> revived;
    for (const auto& row : active().queue()->queueRows()) {
      if (row.requestMethod != "DELETE" || tableFromRestUrl(row.url) != table) continue;
      const auto id = eqFilterValue(row.url, keyColumn);
      // Erasing the id lets it through once: with two queued deletes of A, the second finds A gone
      // from `asked` and is skipped, so A is looked up and listed a single time.
      if (!id || !asked.erase(*id)) continue;
      const auto local = checkExistsLocally(*table, *id);
      // A failed lookup counts as not revived, which leaves the delete in the queue.
      if (local && local.value()) revived.push_back(*id);
    }
    if (revived.empty()) return 0;
    return tenvora::cancelPendingDeletes(*active().queue(), config_.backendUrl, *table, keyColumn, revived);
  } catch (const std::exception& e) {
    appLog(std::string("Error in DataRepository.cancelDeletesOfRevived: ") + e.what(), LogLevel::error);
    return 0;
  }
}

// The caller must already hold lock_, or the queue could change hands in the middle of a sync run.
void DataRepository::quarantineUnlocked(const std::string& userId) { quarantine_->quarantineQueue(userId); }

// Hands the queue to the account signing in. If another account owned it last, that one's rows are
// quarantined first; then this account's own quarantined rows are restored.
QCoro::Task<> DataRepository::signedIn(std::string userId) {
  if (!store_) co_return;
  auto guard = co_await lock_.acquire();
  try {
    const auto last = lastQueueOwner();
    // An empty recorded owner is treated like none, so ownerless rows go to the new account.
    if (last && !last->empty() && *last != userId) {
      // Rows without owner are the departing account's: owned first, so a quarantine that fails keeps them its.
      store_->queue()->claimUnowned(*last);
      store_->deletedFiles().claimUnowned(*last);
      quarantineUnlocked(*last);
    } else {
      store_->queue()->claimUnowned(userId);
      store_->deletedFiles().claimUnowned(userId);
    }
    // Recorded only after the quarantine went through: if that throws, the old owner stays on
    // record and the next sign-in sees the switch again.
    recordQueueOwner(userId);
  } catch (const std::exception& e) {
    appLog(std::string("Failed to quarantine and clear queue: ") + e.what(), LogLevel::error);
  }
  // Calls the quarantine directly. This class's own restoreQuarantinedQueue would wait for lock_,
  // which is held here and not reentrant, and so would never resume.
  co_await quarantine_->restoreQuarantinedQueue(userId);
}

void DataRepository::signedOut(const std::string& userId) {
  // An empty id is ignored, as it would overwrite the known owner.
  if (!store_ || userId.empty()) return;
  try {
    recordQueueOwner(userId);
  } catch (const std::exception& e) {
    appLog(std::string("Error in DataRepository.signedOut: ") + e.what(), LogLevel::error);
  }
}

std::optional<std::string> DataRepository::lastQueueOwner() {
  // A configured store for the last user takes precedence over the one kept beside the queue.
  return config_.lastUser.read ? config_.lastUser.read() : store_->queue()->lastOwner();
}

void DataRepository::recordQueueOwner(const std::string& userId) {
  if (config_.lastUser.write) config_.lastUser.write(userId);
  else store_->queue()->setLastOwner(userId);
}

// The locked way to quarantineUnlocked for outside callers; it waits until a running sync lets go
// of the lock.
QCoro::Task<VoidResult> DataRepository::quarantineQueue(std::string userId) {
  if (auto ready = requireInitialized(); !ready) co_return ready.failure();
  auto guard = co_await lock_.acquire();
  try {
    quarantineUnlocked(userId);
    co_return VoidResult{};
  } catch (const std::exception& e) {
    co_return guardFailure("quarantineQueue", e);
  }
}

QCoro::Task<> DataRepository::restoreQuarantinedQueue(std::string userId) {
  if (!store_) co_return;
  // The guard lives in the coroutine's frame, so the lock stays held across the awaited restore
  // until the coroutine ends.
  auto guard = co_await lock_.acquire();
  co_await quarantine_->restoreQuarantinedQueue(std::move(userId));
}

VoidResult DataRepository::clearQueue() {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  try {
    quarantine_->clearQueue();
    return {};
  } catch (const std::exception& e) {
    return guardFailure("clearQueue", e);
  }
}

}  // namespace tenvora
