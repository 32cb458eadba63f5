#pragma once
#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/data/models/StoredRecord.h"
#include "core/data/queue/DeletedRecordFiles.h"
#include "core/data/queue/QueueRow.h"
#include "core/data/sync/SyncFailure.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// A backend call's value or its SyncFailure.
template <class T>
class [[nodiscard]] RemoteResult {
 public:
  RemoteResult(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  RemoteResult(SyncFailure failure) : data_(std::in_place_index<1>, std::move(failure)) {}
  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<0>(data_); }
  const SyncFailure& failure() const { return std::get<1>(data_); }

 private:
  std::variant<T, SyncFailure> data_;
};
struct Done {};

// Every backend request of the sync waits at most this long; the probe has its own, shorter limit.
inline constexpr std::chrono::seconds kSyncRequestTimeout{30};
inline constexpr std::chrono::seconds kProbeTimeout{6};

// What the sync sends to the backend: table writes and reads through the main backend client, and storage.
// Column and table names come from our own code; the ids are validated UUIDs, at most kMaxInListIds per call.
class SyncRemote {
 public:
  virtual ~SyncRemote() = default;
  // Insert, or merge on a key conflict (`onConflict` names the conflict column when it is not the key).
  virtual QCoro::Task<RemoteResult<Done>> upsert(std::string table, Json rows, std::string onConflict) = 0;
  // Deletes the rows whose `keyColumn` is one of `ids`; answers the deleted rows.
  virtual QCoro::Task<RemoteResult<Json>> remove(std::string table, std::string keyColumn,
                                                 std::vector<std::string> ids) = 0;
  // `columns` of the rows whose `keyColumn` is one of `ids`.
  virtual QCoro::Task<RemoteResult<Json>> selectIn(std::string table, std::string columns, std::string keyColumn,
                                                   std::vector<std::string> ids) = 0;
  // One row of the table, all columns, within kProbeTimeout.
  virtual QCoro::Task<RemoteResult<Json>> probe(std::string table) = 0;
  // Uploads (overwriting, cache-control "3600") and answers the object's public URL.
  virtual QCoro::Task<RemoteResult<std::string>> upload(std::string bucket, std::string path, std::string bytes,
                                                        std::string contentType) = 0;
  virtual QCoro::Task<RemoteResult<Done>> removeObjects(std::string bucket, std::vector<std::string> paths) = 0;
  // The backend URL followed by "/storage/v1": a URL belongs to the storage when it starts with it.
  virtual std::string storageEndpoint() const = 0;
};

// What the sync needs of the device: local records, local-only writes and the queue of the signed-in account.
class SyncStore {
 public:
  virtual ~SyncStore() = default;
  // The record of a backend table by its key; none when the local store has none; a failure when it cannot say.
  virtual Result<std::optional<StoredRecord>> record(const std::string& table, const std::string& id) = 0;
  virtual Result<bool> exists(const std::string& table, const std::string& id) = 0;
  // Writes the record locally, queueing nothing.
  virtual VoidResult writeLocalOnly(const StoredRecord& record) = 0;
  // The queue rows the signed-in account may send, oldest first.
  virtual Result<std::vector<QueueRow>> queueRows() = 0;
  // Deletes the rows in one transaction; answers how many existed.
  virtual Result<int> deleteQueueRows(const std::vector<std::int64_t>& rowIds) = 0;

  // --- storage objects of deleted records ---
  // Notes `urls` of a record whose delete is about to be sent (the backend row's own references).
  virtual VoidResult noteFilesOfDeleted(const std::string& table, const std::string& id,
                                        const std::vector<std::string>& urls) = 0;
  // The delete jobs `rowIds` went through for `ids`: the jobs leave the queue and the records' noted files
  // become due, in one transaction.
  virtual Result<int> settleDeletes(const std::vector<std::int64_t>& rowIds, const std::string& table,
                                    const std::vector<std::string>& ids) = 0;
  // The signed-in account's due files, oldest first.
  virtual Result<std::vector<DeletedRecordFile>> dueFilesOfDeleted() = 0;
  // Forgets the noted files whose delete left the queue without going through (record restored, cancelled).
  virtual Result<int> forgetFilesOfUnsentDeletes() = 0;
  // `removed` are gone from storage (or refused for good); `kept` failed and wait for the next sync.
  virtual VoidResult settleFilesOfDeleted(const std::vector<std::int64_t>& removed,
                                          const std::vector<std::int64_t>& kept) = 0;
};

// An asynchronous wait; tests pass one that moves a fake clock instead of sleeping.
using SyncPause = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
SyncPause realPause();

}  // namespace tenvora
