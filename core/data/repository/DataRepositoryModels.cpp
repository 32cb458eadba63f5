// The stored-model operations of DataRepository: the adapters turn a record into the rows the write path takes.
#include "core/data/models/ModelDictionary.h"
#include "core/data/queue/BackendTables.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"
#include "core/backend/rest/RestRequests.h"

namespace tenvora {
namespace {
// Keeps only the column and value of each cell, in the adapter's order, which is the form
// RecordWrite and the local write calls take.
LocalCells cellsOf(const LocalRow& row) {
  LocalCells out;
  out.reserve(row.size());
  for (const auto& cell : row) out.emplace_back(cell.column, cell.value);
  return out;
}

// A string key is taken as it is because dump() would keep the JSON quotes: the string p1 stays p1
// instead of becoming "p1" with its quotes. A number goes through dump(), so 42 gives the text 42.
std::string keyText(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// The record's key on the backend: the table's key column and the record's value of it.
template <class T>
Result<std::pair<std::string, std::string>> backendKey(const ModelAdapter<T>& adapter, const T& record) {
  // The key is found in two steps: the table entry names the key column, then the record's unique
  // key is searched for the part on that column. A model whose table has no entry fails here,
  // before any local row is touched.
  const auto* table = backendTableByName(adapter.remoteTable());
  if (!table) return Failure::cache(std::string(adapter.modelName()) + " records are not written to the backend");
  for (const auto& part : adapter.uniqueKey(record)) {
    if (part.remoteColumn != table->keyColumn) continue;
    // A null key ends the search and falls to the failure below; keyText would otherwise turn it
    // into the text null, and the request would filter on that.
    if (part.remoteValue.is_null()) break;
    return std::pair{std::string(table->keyColumn), keyText(part.remoteValue)};
  }
  return Failure::cache(std::string(adapter.modelName()) + " record has no " + std::string(table->keyField));
}

// Collects both sides of one write without changing anything. The lookup reads the database and
// may throw, so callers run this inside their try block.
template <class T>
Result<RecordWrite> writeOf(DataRepository& repo, const T& record) {
  const auto& local = localModelDictionary().adapter<T>();
  const auto& remote = remoteModelDictionary().adapter<T>();
  auto key = backendKey(remote, record);
  if (!key) return key.failure();
  RecordWrite write;
  write.localTable = local.localTable();
  write.cells = cellsOf(local.toLocal(record));
  // The row found by the record's unique key wins over the primaryKey the record carries, which is
  // only the fallback. When both are empty, localId stays unset: no existing row is known to hold
  // the record.
  write.localId = local.primaryKeyLookup(record, repo.database());
  if (!write.localId) write.localId = record.primaryKey;
  write.remoteTable = remote.remoteTable();
  write.keyColumn = key.value().first;
  write.keyValue = key.value().second;
  write.remoteRow = remote.toRemote(record);
  // An empty string stands for "no conflict column of its own", in which case the upsert goes by
  // the table's key.
  write.onConflict = remote.conflictColumn().value_or("");
  return write;
}

// A missing local row is no failure here: localId stays empty and the backend key alone still
// describes the delete. A missing backend key is one.
template <class T>
Result<RecordDelete> deleteOf(DataRepository& repo, const T& record) {
  const auto& local = localModelDictionary().adapter<T>();
  auto key = backendKey(remoteModelDictionary().adapter<T>(), record);
  if (!key) return key.failure();
  RecordDelete del;
  del.localTable = local.localTable();
  del.localId = local.primaryKeyLookup(record, repo.database());
  if (!del.localId) del.localId = record.primaryKey;
  del.remoteTable = local.remoteTable();
  del.keyColumn = key.value().first;
  del.keyValue = key.value().second;
  return del;
}
}  // namespace

// Visits the variant so that the adapter of the record's actual type supplies table and key; the
// key column is dropped because RecordKey carries only table and value.
Result<RecordKey> backendRecordKey(const StoredRecord& record) {
  return std::visit(
      [](const auto& r) -> Result<RecordKey> {
        const auto& adapter = remoteModelDictionary().adapter<std::decay_t<decltype(r)>>();
        auto key = backendKey(adapter, r);
        if (!key) return key.failure();
        return RecordKey{adapter.remoteTable(), key.value().second};
      },
      record);
}

QCoro::Task<VoidResult> DataRepository::applyBatch(std::vector<BatchOp> ops, bool queued) {
  co_return applyOps(ops, queued);
}

VoidResult DataRepository::applyLocalOnlyBatch(const std::vector<BatchOp>& ops) { return applyOps(ops, false); }

// Works in two phases: every op is first turned into a RecordWrite or RecordDelete, then all are
// applied in one transaction. An op that cannot be described therefore fails the batch before
// anything is written. Local ids are also resolved in the first phase, against the store as it
// stands before the batch.
VoidResult DataRepository::applyOps(const std::vector<BatchOp>& ops, bool queued) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  std::vector<RecordWrite> writes;
  std::vector<RecordDelete> deletes;
  // Writes and deletes sit in separate vectors, and this list restores their sequence. For write
  // A, delete B, write C it holds (false, 0), (true, 0), (false, 1), with A and C in writes and B
  // in deletes.
  std::vector<std::pair<bool, std::size_t>> order;  // (is delete, index), in op order
  std::vector<HttpRequest> requests;
  try {
    for (const auto& op : ops) {
      // The visitor returns nothing, so a failure leaves it through this variable and is checked
      // after each op.
      std::optional<Failure> failure;
      std::visit(
          [&](const auto& record) {
            if (op.remove) {
              auto del = deleteOf(*this, record);
              if (!del) return void(failure = del.failure());
              // The size is read before the push, so it is the index the new element is about to
              // get.
              order.emplace_back(true, deletes.size());
              deletes.push_back(std::move(del.value()));
            } else {
              auto write = writeOf(*this, record);
              if (!write) return void(failure = write.failure());
              order.emplace_back(false, writes.size());
              writes.push_back(std::move(write.value()));
            }
          },
          op.record);
      if (failure) return *failure;
    }
    // Takes the connection as a parameter because it runs either in the transaction opened below
    // or in the one of the queued write. It holds references to the vectors above, so it must not
    // outlive this call.
    auto applyLocal = [&](sqlite::Database& db) {
      for (const auto& [isDelete, i] : order) {
        if (isDelete) {
          // Without a local row there is nothing to remove, yet in a queued batch the backend
          // delete is still built below.
          if (!deletes[i].localId) continue;
          // Must come before the remove: the storage URLs are noted from the row that is about to
          // go.
          if (queued) noteFilesOfDeleted(db, deletes[i]);
          local_store::remove(db, deletes[i].localTable, *deletes[i].localId);
        } else {
          local_store::write(db, writes[i].localTable, writes[i].cells, writes[i].localId);
        }
      }
    };
    // Without a queue the local changes are the whole job. If one throws, commit is not reached
    // and none of them stay.
    if (!queued) {
      auto tx = database().transaction();
      applyLocal(database());
      tx.commit();
      return VoidResult{};
    }
    // Requests follow the op order too, one for each op, so the backend is asked for the same
    // sequence as the local store.
    for (const auto& [isDelete, i] : order) {
      if (isDelete) {
        const auto& d = deletes[i];
        requests.push_back(buildDeleteRequest(backendConfig(), RestQuery(d.remoteTable).eq(d.keyColumn, d.keyValue)));
      } else {
        const auto& w = writes[i];
        requests.push_back(buildUpsertRequest(backendConfig(), RestQuery(w.remoteTable).eq(w.keyColumn, w.keyValue),
                                              w.remoteRow, UpsertOptions{.onConflict = w.onConflict}));
      }
    }
    // Only two or more requests share a group key. A write plus a delete gives two requests under
    // one new id; a single op gets none, as there is nothing to cancel along with it.
    const std::optional<std::string> group = requests.size() > 1 ? std::optional<std::string>(newUuid()) : std::nullopt;
    store_->writeAndQueueBatch(applyLocal, requests, currentUserId(), group);
  } catch (const std::exception& e) {
    return guardFailure("applyBatch", e);
  }
  return VoidResult{};
}

VoidResult DataRepository::localOnlyBatch(const std::function<VoidResult()>& writes) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  try {
    // Opened on the same connection that upsertLocalOnly and deleteLocalOnly use for their key
    // lookups, so a later write in the callback finds rows an earlier one made before the commit.
    auto tx = database().transaction();
    auto result = writes();
    if (!result) return result;  // the transaction rolls back
    tx.commit();
    return {};
  } catch (const std::exception& e) {
    return guardFailure("localOnlyBatch", e);
  }
}

// Reads whole records with no limit and no order, so callers that depend on a sequence need the
// RecordQuery form.
template <class T>
Result<std::vector<T>> DataRepository::get(const std::vector<Condition>& where) {
  return get<T>(RecordQuery{where, std::nullopt, false, std::nullopt, {}});
}

template <class T>
Result<std::vector<T>> DataRepository::get(const RecordQuery& query) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  return getFrom<T>(database(), query);
}

// Translates field names to columns, selects, then maps the rows back to records. It uses only the
// connection passed in and no repository state, which is what lets a worker call it with its own
// reader.
template <class T>
Result<std::vector<T>> DataRepository::getFrom(sqlite::Database& db, const RecordQuery& query) {
  const auto& adapter = localModelDictionary().adapter<T>();
  // An unknown field name becomes a failure here, before any SQL runs.
  auto columnOf = [&adapter](const std::string& field) -> Result<std::string> {
    auto column = adapter.localColumnOf(field);
    if (!column) return Failure::cache(std::string(adapter.modelName()) + " has no field " + field);
    return column->column;
  };
  // The conditions are copied still carrying field names; the loop below rewrites each to its
  // column, leaving the caller's query untouched.
  LocalQuery local{query.where, std::nullopt, query.descending, query.limit, {}};
  for (auto& c : local.where) {
    auto column = columnOf(c.column);
    if (!column) return column.failure();
    c.column = column.value();
  }
  if (query.orderBy) {
    auto column = columnOf(*query.orderBy);
    if (!column) return column.failure();
    local.orderBy = column.value();
  }
  for (const auto& field : query.fields) {
    auto column = columnOf(field);
    if (!column) return column.failure();
    local.columns.push_back(column.value());
  }
  std::vector<sqlite::Row> rows;
  try {
    rows = local_store::select(db, adapter.localTable(), local);
  } catch (const std::exception& e) {
    // Logged and converted on the spot, since guardFailure needs an instance and this method is
    // static.
    appLog(std::string("Error in DataRepository.get: ") + e.what(), LogLevel::error);
    return Failure::cache(e.what());
  }
  std::vector<T> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    auto record = adapter.fromLocal(row);
    // One row that cannot be mapped fails the whole read, so a caller does not mistake a partial
    // list for a full one.
    if (!record) return record.failure();
    out.push_back(std::move(record.value()));
  }
  return out;
}

template <class T>
QCoro::Task<Result<T>> DataRepository::upsert(T record) {
  if (auto ready = requireInitialized(); !ready) co_return ready.failure();
  RecordWrite write;
  // Guards the key lookup and the mapping, which run before anything is stored; the write itself
  // reports through the result of upsertRow.
  try {
    auto built = writeOf(*this, record);
    if (!built) co_return built.failure();
    write = std::move(built.value());
  } catch (const std::exception& e) {
    co_return guardFailure("upsert", e);
  }
  auto id = co_await upsertRow(std::move(write));
  if (!id) co_return id.failure();
  // The returned copy carries the row's _local_id, so a later write of it has a fallback when the
  // unique key finds no row.
  record.primaryKey = id.value();
  co_return record;
}

template <class T>
QCoro::Task<Result<bool>> DataRepository::deleteRecord(T record) {
  if (auto ready = requireInitialized(); !ready) co_return ready.failure();
  const auto& local = localModelDictionary().adapter<T>();
  RecordDelete del;
  try {
    auto key = backendKey(remoteModelDictionary().adapter<T>(), record);
    if (!key) co_return key.failure();
    del.localTable = local.localTable();
    del.localId = local.primaryKeyLookup(record, database());
    // May still be empty afterwards. The delete goes on regardless, so a record this device does
    // not hold can be deleted on the backend.
    if (!del.localId) del.localId = record.primaryKey;
    del.remoteTable = local.remoteTable();
    del.keyColumn = key.value().first;
    del.keyValue = key.value().second;
  } catch (const std::exception& e) {
    co_return guardFailure("delete", e);
  }
  co_return co_await deleteRow(std::move(del));
}

// Asks for no backend key, unlike upsert, so a record without one can still be stored locally.
template <class T>
Result<T> DataRepository::upsertLocalOnly(T record) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  const auto& local = localModelDictionary().adapter<T>();
  try {
    auto localId = local.primaryKeyLookup(record, database());
    if (!localId) localId = record.primaryKey;
    auto id = upsertLocalOnlyRow(local.localTable(), cellsOf(local.toLocal(record)), localId);
    if (!id) return id.failure();
    record.primaryKey = id.value();
    return record;
  } catch (const std::exception& e) {
    return guardFailure("upsertLocalOnly", e);
  }
}

template <class T>
Result<bool> DataRepository::deleteLocalOnly(const T& record) {
  if (auto ready = requireInitialized(); !ready) return ready.failure();
  const auto& local = localModelDictionary().adapter<T>();
  try {
    auto localId = local.primaryKeyLookup(record, database());
    if (!localId) localId = record.primaryKey;
    // Here a missing row is a failure, unlike in deleteRecord, because no backend delete remains
    // to be done.
    if (!localId) return Failure::cache(std::string(local.modelName()) + " record has no local row to delete");
    return deleteLocalOnlyRow(local.localTable(), localId);
  } catch (const std::exception& e) {
    return guardFailure("deleteLocalOnly", e);
  }
}

// The template bodies live in this source file, so other files can link only against the
// instantiations listed here. A new stored type needs its own line below, or its calls fail at
// link time.
#define TENVORA_REPOSITORY_MODEL(T)                                                   \
  template Result<std::vector<T>> DataRepository::get<T>(const std::vector<Condition>&); \
  template Result<std::vector<T>> DataRepository::get<T>(const RecordQuery&);          \
  template Result<std::vector<T>> DataRepository::getFrom<T>(sqlite::Database&, const RecordQuery&); \
  template QCoro::Task<Result<T>> DataRepository::upsert<T>(T);                        \
  template QCoro::Task<Result<bool>> DataRepository::deleteRecord<T>(T);               \
  template Result<T> DataRepository::upsertLocalOnly<T>(T);                            \
  template Result<bool> DataRepository::deleteLocalOnly<T>(const T&);

TENVORA_REPOSITORY_MODEL(Agreement)
TENVORA_REPOSITORY_MODEL(Contract)
TENVORA_REPOSITORY_MODEL(Payment)
TENVORA_REPOSITORY_MODEL(Property)
TENVORA_REPOSITORY_MODEL(PropertyLog)
TENVORA_REPOSITORY_MODEL(SummaryCount)
TENVORA_REPOSITORY_MODEL(SummaryCountTotal)
TENVORA_REPOSITORY_MODEL(Tenant)
TENVORA_REPOSITORY_MODEL(UserPropertyAccess)

}  // namespace tenvora
