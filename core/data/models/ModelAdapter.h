#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/models/ColumnType.h"
#include "core/data/models/StoredRecord.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// The local row key of every table.
inline constexpr std::string_view kLocalIdColumn = "_local_id";

struct RemoteColumn {
  std::string field;   // "isDurationPreferred"
  std::string column;  // "duration_preferred"
};

struct LocalColumn {
  std::string field;   // "isDurationPreferred"
  std::string column;  // "is_duration_preferred"
  bool isList = false;  // true only for owners and propertyPictureUrls
  ColumnType type = ColumnType::varchar;
};

struct LocalCell {
  std::string column;
  sqlite::Value value;
  bool operator==(const LocalCell&) const = default;
};
// A local row to write: every column of the model in field order, absent values as NULL, never `_local_id`.
using LocalRow = std::vector<LocalCell>;

// One unique field of a record with its value on both sides.
struct KeyPart {
  std::string field;
  std::string localColumn;
  std::string remoteColumn;
  sqlite::Value localValue;
  Json remoteValue;
};

// What every adapter offers without knowing its model type: names, column maps and conversions over StoredRecord.
// Conversions that read fail with a Failure (server kind for backend rows, cache kind for local rows) and never throw;
// primaryKeyLookup throws sqlite::Error on a storage failure, as every database call does.
class StoredModelAdapter {
 public:
  virtual ~StoredModelAdapter() = default;

  ModelType modelType() const { return type_; }
  std::string_view modelName() const { return enumName(type_); }
  const std::string& localTable() const { return localTable_; }    // "Contract"
  const std::string& remoteTable() const { return remoteTable_; }  // "lease_contracts"
  const std::vector<std::string>& uniqueFields() const { return uniqueFields_; }
  // The backend conflict target of an upsert: "id" for UserPropertyAccess, none for the others.
  const std::optional<std::string>& conflictColumn() const { return conflictColumn_; }
  // field -> backend column, every field but primaryKey, in field order.
  const std::vector<RemoteColumn>& remoteColumns() const { return remoteColumns_; }
  // field -> local column; the first entry is primaryKey -> _local_id (integer).
  const std::vector<LocalColumn>& localColumns() const { return localColumns_; }
  std::optional<std::string> remoteColumnOf(std::string_view field) const;
  std::optional<LocalColumn> localColumnOf(std::string_view field) const;

  // The record argument must hold this adapter's model type (std::invalid_argument otherwise: a programming error).
  virtual Result<StoredRecord> fromRemoteAny(const Json& row) const = 0;
  virtual Json toRemoteAny(const StoredRecord& record) const = 0;
  virtual Result<StoredRecord> fromLocalAny(const sqlite::Row& row) const = 0;
  virtual LocalRow toLocalAny(const StoredRecord& record) const = 0;
  virtual std::optional<std::int64_t> primaryKeyLookupAny(const StoredRecord& record, sqlite::Database& db) const = 0;
  virtual std::vector<KeyPart> uniqueKeyAny(const StoredRecord& record) const = 0;

 protected:
  ModelType type_{};
  std::string localTable_;
  std::string remoteTable_;
  std::vector<std::string> uniqueFields_;
  std::optional<std::string> conflictColumn_;
  std::vector<RemoteColumn> remoteColumns_;
  std::vector<LocalColumn> localColumns_;
};

// The adapter of one model type. Stateless; one instance per dictionary.
template <class T>
class ModelAdapter : public StoredModelAdapter {
 public:
  ModelAdapter();

  // Backend row -> record without primaryKey.
  virtual Result<T> fromRemote(const Json& row) const;
  // Record -> backend row: every column in field order, absent as null.
  virtual Json toRemote(const T& record) const;
  // Local row -> record whose primaryKey is the row's `_local_id`.
  virtual Result<T> fromLocal(const sqlite::Row& row) const;
  // Record -> local row without `_local_id`.
  virtual LocalRow toLocal(const T& record) const;
  // The `_local_id` of the row holding the record, matched on all its unique fields (joined by AND); none when no
  // row matches or a unique value is absent.
  virtual std::optional<std::int64_t> primaryKeyLookup(const T& record, sqlite::Database& db) const;
  // The record's unique fields and their values, in uniqueFields() order.
  std::vector<KeyPart> uniqueKey(const T& record) const;

  Result<StoredRecord> fromRemoteAny(const Json& row) const final;
  Json toRemoteAny(const StoredRecord& record) const final;
  Result<StoredRecord> fromLocalAny(const sqlite::Row& row) const final;
  LocalRow toLocalAny(const StoredRecord& record) const final;
  std::optional<std::int64_t> primaryKeyLookupAny(const StoredRecord& record, sqlite::Database& db) const final;
  std::vector<KeyPart> uniqueKeyAny(const StoredRecord& record) const final;

 private:
  static const T& held(const StoredRecord& record);
  std::string lookupSql_;
};

extern template class ModelAdapter<Agreement>;
extern template class ModelAdapter<Contract>;
extern template class ModelAdapter<Payment>;
extern template class ModelAdapter<Property>;
extern template class ModelAdapter<PropertyLog>;
extern template class ModelAdapter<SummaryCount>;
extern template class ModelAdapter<SummaryCountTotal>;
extern template class ModelAdapter<Tenant>;
extern template class ModelAdapter<UserPropertyAccess>;

}  // namespace tenvora
