#pragma once
#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/BackendConfig.h"
#include "core/backend/http/HttpClient.h"
#include "core/data/models/StoredRecord.h"
#include "core/data/quarantine/QueueQuarantine.h"
#include "core/data/queue/OfflineQueueClient.h"
#include "core/data/queue/OfflineRequestQueue.h"
#include "core/data/queue/QueuedRecords.h"
#include "core/data/repository/AsyncLock.h"
#include "core/data/repository/ConditionalHttpClient.h"
#include "core/data/repository/LocalStore.h"
#include "core/data/repository/WriteStore.h"
#include "core/foundation/Clock.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// Where the queue keeps the last account it belonged to; by default beside the queue rows.
struct LastUserStore {
  std::function<std::optional<std::string>()> read;
  std::function<void(const std::string&)> write;
};

struct DataRepositoryConfig {
  std::string backendUrl;
  std::string anonKey;
  std::shared_ptr<HttpClient> httpClient;  // the client that really sends; NetworkHttpClient when none
  TextProvider accessToken;                // the signed-in session's access token
  TextProvider currentUserId;              // the signed-in account, owner of the writes made now
  RemoteExistenceCheck existsRemotely;     // backend read used to validate a restored quarantine
  LastUserStore lastUser;
  QString folder;                                      // the product folder when empty
  std::function<void(sqlite::Database&)> migrateLocal;  // brings tenvora.db to the newest schema
  std::shared_ptr<Clock> clock;
};

// A read of stored records in model field names: conditions joined by AND ("resolvedAt" unset, "logType" in a
// list), an optional order by one field and limit. With `fields` only those fields are read, the others stay
// unset; list the record's required fields too.
struct RecordQuery {
  std::vector<Condition> where;
  std::optional<std::string> orderBy;
  bool descending = false;
  std::optional<std::int64_t> limit;
  std::vector<std::string> fields;
};

// One write of a batch: the record upserted, or deleted when `remove` is set.
struct BatchOp {
  StoredRecord record;
  bool remove = false;
};

// One record write as the adapters describe it.
struct RecordWrite {
  std::string localTable;                 // "Payment"
  LocalCells cells;                       // the local row without _local_id
  std::optional<std::int64_t> localId;    // the row that holds the record, when there is one
  std::string remoteTable;                // "lease_payments"
  std::string keyColumn;                  // "payment_id"
  std::string keyValue;                   // the record's id
  Json remoteRow;                         // the backend row
  std::string onConflict;                 // the upsert's conflict column when it is not the table's key
};

struct RecordDelete {
  std::string localTable;
  std::optional<std::int64_t> localId;  // none when no local row holds the record
  std::string remoteTable;
  std::string keyColumn;
  std::string keyValue;
};

// The record's backend table and key value, as queued requests name them.
Result<RecordKey> backendRecordKey(const StoredRecord& record);

// The one offline-first repository: local database, request queue and the switch of its backend traffic.
// A write changes the local row and records its backend request in one transaction, and returns; the request
// leaves the device only in a sync run or a remote-read window.
class DataRepository {
 public:
  static constexpr const char* kLocalFileName = "tenvora.db";

  // A repository of its own (tests, tools); `configure` keeps the process-wide one.
  static Result<std::shared_ptr<DataRepository>> create(DataRepositoryConfig config);
  static VoidResult configure(DataRepositoryConfig config);
  static Result<std::shared_ptr<DataRepository>> instance();

  // Migrates tenvora.db, opens both databases (settling a write a crash interrupted) and starts the queue.
  VoidResult initialize();

  // ----- stored models (local first) -----
  // The records of a type from the local store; conditions name model fields ("userId"). Never asks the backend.
  template <class T>
  Result<std::vector<T>> get(const std::vector<Condition>& where = {});
  template <class T>
  Result<std::vector<T>> get(const RecordQuery& query);
  // The same read over another connection on which tenvora.db is attached as "local" (a worker's own reader).
  template <class T>
  static Result<std::vector<T>> getFrom(sqlite::Database& db, const RecordQuery& query);
  // A read-only connection of its own with tenvora.db attached as "local", for one worker job: the UI thread's
  // connection is never used from another thread. WAL lets it read the last commit while the UI writes.
  // Safe to call from any thread once initialized.
  Result<std::unique_ptr<sqlite::Database>> openReader() const;
  // Writes the record locally (by its unique key) and queues its backend upsert; returns the stored record.
  template <class T>
  QCoro::Task<Result<T>> upsert(T record);
  // Deletes the record locally and queues the backend delete by its unique key; whether a local row went.
  template <class T>
  QCoro::Task<Result<bool>> deleteRecord(T record);
  // Local store only: no backend request, no queue row.
  template <class T>
  Result<T> upsertLocalOnly(T record);
  // Fails when the record has no local row.
  template <class T>
  Result<bool> deleteLocalOnly(const T& record);

  // Every op's local change commits in one transaction, all or none. With `queued` their backend requests are
  // recorded in that transaction under one group key (cancelling one delete of the group cancels them all);
  // they leave the device in the next sync. Without, nothing is queued.
  QCoro::Task<VoidResult> applyBatch(std::vector<BatchOp> ops, bool queued);
  // The same without a queue, at once: inside a caller's transaction it joins it.
  VoidResult applyLocalOnlyBatch(const std::vector<BatchOp>& ops);
  // Runs local-only writes (upsertLocalOnly, deleteLocalOnly) in one transaction: all of them commit, or none
  // when `writes` fails or throws.
  VoidResult localOnlyBatch(const std::function<VoidResult()>& writes);
  // Runs `work` on the store's worker, a thread of its own (one job at a time), where this repository's
  // local-only writes, reads and queue reads go through a connection of that thread: the window answers while a
  // refresh writes, or a read maps, tens of thousands of rows; the UI thread's readers see the store as it was
  // until a write commits (its writers wait for it). `work` touches nothing else of the UI thread's.
  QCoro::Task<Result<bool>> onStoreWorker(const std::function<Result<bool>()>& work);

  // ----- the same on adapter-made rows -----
  // Local row written and backend request queued, atomically; in remoteRead or sync mode the request is then
  // sent. A backend that is unreachable never fails the write. Returns the row's _local_id.
  QCoro::Task<Result<std::int64_t>> upsertRow(RecordWrite write);
  // Local row deleted and the backend delete queued, atomically; returns whether a local row was deleted.
  QCoro::Task<Result<bool>> deleteRow(RecordDelete del);
  // The local part alone, no queue row (rows fetched from the backend, purges).
  Result<std::int64_t> upsertLocalOnlyRow(const std::string& localTable, const LocalCells& cells,
                                             std::optional<std::int64_t> localId);
  Result<bool> deleteLocalOnlyRow(const std::string& localTable, std::optional<std::int64_t> localId);
  Result<std::vector<sqlite::Row>> selectRows(const std::string& localTable, const std::vector<Condition>& where = {});
  Result<std::vector<sqlite::Row>> selectRows(const std::string& localTable, const LocalQuery& query);

  // Whether the local store holds the record of a backend table; true when the store cannot answer, so a job is
  // never dropped for a failed lookup.
  bool existsLocally(const std::string& table, const std::string& id);
  Result<bool> checkExistsLocally(const std::string& table, const std::string& id);

  // ----- queue -----
  OfflineRequestQueue& queue() { return *active().queue(); }
  // The storage objects of records whose delete is queued or went through, until the sync removed them.
  DeletedRecordFiles& deletedFiles() { return store_->deletedFiles(); }
  // The rows the signed-in account may send; none when nobody is signed in.
  std::vector<QueueRow> queueRowsOfSignedInUser();
  // Removes queued deletes of `modelType` records (by name, "Property") whose ids the backend just returned.
  int cancelPendingDeletes(const std::string& modelType, const std::string& keyColumn, const std::vector<std::string>& ids);
  // The same for the records among `ids` that have a local row again (written anew after their delete was
  // queued): a record deleted here and not written since stays deleted until the sync sends its delete.
  int cancelDeletesOfRevived(const std::string& modelType, const std::string& keyColumn,
                             const std::vector<std::string>& ids);

  // ----- accounts: called by the sign-in and sign-out paths -----
  // Under the lock: sets the previous account's queue aside when another one signs in, gives rows without
  // owner to the account, records it as the last user, and restores its own quarantined queue.
  QCoro::Task<> signedIn(std::string userId);
  // Records the departing account as the last user, so the next sign-in of another account is seen as a switch.
  void signedOut(const std::string& userId);
  // The two halves, each under the lock.
  QCoro::Task<VoidResult> quarantineQueue(std::string userId);
  QCoro::Task<> restoreQuarantinedQueue(std::string userId);
  VoidResult clearQueue();

  // ----- what the sync engine works with -----
  ConditionalHttpClient& conditionalClient() { return *conditional_; }
  OfflineQueueClient& queueClient() { return *queueClient_; }
  AsyncLock& syncLock() { return lock_; }
  Json& syncStats() { return syncStats_; }
  std::map<std::string, std::vector<std::string>>& remoteFileState() { return remoteFileState_; }
  sqlite::Database& database() { return active().db(); }
  const std::string& backendUrl() const { return config_.backendUrl; }
  std::optional<std::string> currentUserId() const;
  BackendConfig backendConfig() const;
  bool initialized() const { return store_ != nullptr; }

 private:
  explicit DataRepository(DataRepositoryConfig config);
  // The UI thread's store, or on the store's worker the connection lent to it.
  WriteStore& active() const;
  VoidResult requireInitialized() const;
  VoidResult applyOps(const std::vector<BatchOp>& ops, bool queued);
  Failure guardFailure(const std::string& operation, const std::exception& e) const;
  QCoro::Task<> sendIfAllowed(std::int64_t rowId, HttpRequest request);
  // Inside a queued delete's transaction: notes the storage URLs of the row about to go.
  void noteFilesOfDeleted(sqlite::Database& db, const RecordDelete& del);
  void quarantineUnlocked(const std::string& userId);
  std::optional<std::string> lastQueueOwner();
  void recordQueueOwner(const std::string& userId);

  DataRepositoryConfig config_;
  QString folder_;
  std::string localPath_;
  std::shared_ptr<ConditionalHttpClient> conditional_;
  std::unique_ptr<WriteStore> store_;
  std::shared_ptr<OfflineQueueClient> queueClient_;
  std::unique_ptr<QueueQuarantine> quarantine_;
  AsyncLock lock_;
  Json syncStats_;
  std::map<std::string, std::vector<std::string>> remoteFileState_;
};

}  // namespace tenvora
