/*
 * Converts stored records between their C++ struct, backend JSON rows and local SQLite rows,
 * driven by the compile-time field tuple of each model's schema. The constructor copies that
 * schema into the base class's string tables and builds the lookup SQL; later conversions walk the
 * tuple again and let each field's codec translate the value. The Any methods unwrap or wrap a
 * StoredRecord around the typed virtual methods, so an override of a typed conversion also takes
 * effect through StoredModelAdapter. Adapter state is filled during construction and only read by
 * the methods here.
 */
#include "core/data/models/ModelAdapter.h"

#include <stdexcept>

#include "core/data/models/ModelSchemas.h"

namespace tenvora {
namespace {

// Calls fn for each tuple element from left to right, an order the comma fold guarantees. Entries
// differ in type, so fn must be generic. The walk cannot be cut short; callers that want to stop
// return at once for the remaining fields.
template <class Fn, class Tuple>
void forEachField(const Tuple& fields, Fn&& fn) {
  std::apply([&](const auto&... f) { (fn(f), ...); }, fields);
}

// A reason equal to kNoEnumValue becomes the whole message, without table or column. Other reasons
// gain a prefix: model Contract and column user_id give "Type error in Contract.user_id: " and
// then the reason.
Failure readFailure(bool local, std::string_view model, std::string_view column, const std::string& reason) {
  std::string message = reason == detail::kNoEnumValue
                            ? reason
                            : "Type error in " + std::string(model) + "." + std::string(column) + ": " + reason;
  return local ? Failure::cache(std::move(message)) : Failure::server(std::move(message));
}

}  // namespace

// Asking for primaryKey yields nothing, because the constructor registers it only among the local
// columns.
std::optional<std::string> StoredModelAdapter::remoteColumnOf(std::string_view field) const {
  for (const auto& c : remoteColumns_)
    if (c.field == field) return c.column;
  return std::nullopt;
}

std::optional<LocalColumn> StoredModelAdapter::localColumnOf(std::string_view field) const {
  for (const auto& c : localColumns_)
    if (c.field == field) return c;
  return std::nullopt;
}

template <class T>
ModelAdapter<T>::ModelAdapter() {
  using Schema = detail::ModelSchema<T>;
  type_ = modelTypeOf<T>();
  localTable_ = std::string(enumName(type_));
  remoteTable_ = std::string(Schema::remoteTable);
  // Leaves the optional unset for an empty schema value, so callers never see an empty column name
  // as a conflict target.
  if (!Schema::conflictColumn.empty()) conflictColumn_ = std::string(Schema::conflictColumn);
  // Must precede the schema fields: localColumns() promises this entry first, and toLocal
  // subtracts it when sizing its row.
  localColumns_.push_back({"primaryKey", std::string(kLocalIdColumn), false, ColumnType::integer});
  forEachField(Schema::fields, [&](const auto& f) {
    using Codec = typename std::decay_t<decltype(f)>::Codec;
    remoteColumns_.push_back({std::string(f.name), std::string(f.remote)});
    localColumns_.push_back({std::string(f.name), std::string(f.local), Codec::isList, Codec::localType});
  });
  lookupSql_ = "SELECT `" + std::string(kLocalIdColumn) + "` FROM `" + localTable_ + "` WHERE ";
  for (size_t i = 0; i < Schema::unique.size(); ++i) {
    uniqueFields_.emplace_back(Schema::unique[i]);
    // Needs localColumns_ filled already, and dereferences the result unchecked, so each unique
    // name must also be a field name. For userId and totalCountType the condition becomes user_id
    // = ? AND total_count_type = ?, with placeholders in the order uniqueKey returns values.
    lookupSql_ += (i ? " AND `" : "`") + localColumnOf(Schema::unique[i])->column + "` = ?";
  }
  lookupSql_ += " LIMIT 1";
}

template <class T>
Result<T> ModelAdapter<T>::fromRemote(const Json& row) const {
  if (!row.is_object()) return Failure::server("Type error in " + localTable_ + ": expected an object");
  T out{};
  std::optional<Failure> failure;
  forEachField(detail::ModelSchema<T>::fields, [&](const auto& f) {
    // Skips the rest after the first failure, so the reported column is the first bad one in field
    // order.
    if (failure) return;
    using Codec = typename std::decay_t<decltype(f)>::Codec;
    auto it = row.find(f.remote);
    // A missing column reaches the codec as a null pointer, while a JSON null arrives as a value,
    // leaving the codec to judge each. Columns the schema does not know are ignored.
    const Json* value = it == row.end() ? nullptr : &*it;
    if (auto error = Codec::fromRemote(value, out.*(f.member))) failure = readFailure(false, localTable_, f.remote, *error);
  });
  if (failure) return *failure;
  return out;
}

template <class T>
Json ModelAdapter<T>::toRemote(const T& record) const {
  Json out = Json::object();
  forEachField(detail::ModelSchema<T>::fields, [&](const auto& f) {
    using Codec = typename std::decay_t<decltype(f)>::Codec;
    // Walks schema fields only, so primaryKey, which has no entry there, is never sent to the
    // backend.
    out[std::string(f.remote)] = Codec::toRemote(record.*(f.member));
  });
  return out;
}

template <class T>
Result<T> ModelAdapter<T>::fromLocal(const sqlite::Row& row) const {
  T out{};
  const sqlite::Value* key = row.find(kLocalIdColumn);
  auto keyValue = key ? std::get_if<std::int64_t>(key) : nullptr;
  // The key is checked by hand because it is not a schema field. A missing column, a NULL and a
  // non-integer all end here, so a record returned by this method always has its primaryKey.
  if (!keyValue) return readFailure(true, localTable_, kLocalIdColumn, "expected an integer");
  out.primaryKey = *keyValue;
  std::optional<Failure> failure;
  forEachField(detail::ModelSchema<T>::fields, [&](const auto& f) {
    if (failure) return;
    using Codec = typename std::decay_t<decltype(f)>::Codec;
    if (auto error = Codec::fromLocal(row.find(f.local), out.*(f.member)))
      failure = readFailure(true, localTable_, f.local, *error);
  });
  if (failure) return *failure;
  return out;
}

template <class T>
LocalRow ModelAdapter<T>::toLocal(const T& record) const {
  LocalRow out;
  // Leaves out the _local_id entry: Agreement has 8 fields and 9 local columns, so 8 cells are
  // reserved.
  out.reserve(localColumns_.size() - 1);
  forEachField(detail::ModelSchema<T>::fields, [&](const auto& f) {
    using Codec = typename std::decay_t<decltype(f)>::Codec;
    out.push_back({std::string(f.local), Codec::toLocal(record.*(f.member))});
  });
  return out;
}

template <class T>
std::vector<KeyPart> ModelAdapter<T>::uniqueKey(const T& record) const {
  std::vector<KeyPart> out;
  // The outer loop runs over the unique names, not the fields, so the parts line up with the
  // placeholders in lookupSql_ even if the tuple lists those fields in another order.
  for (const auto& name : detail::ModelSchema<T>::unique) {
    forEachField(detail::ModelSchema<T>::fields, [&](const auto& f) {
      if (f.name != name) return;
      using Codec = typename std::decay_t<decltype(f)>::Codec;
      const auto& value = record.*(f.member);
      out.push_back({std::string(f.name), std::string(f.local), std::string(f.remote), Codec::toLocal(value),
                     Codec::toRemote(value)});
    });
  }
  return out;
}

template <class T>
std::optional<std::int64_t> ModelAdapter<T>::primaryKeyLookup(const T& record, sqlite::Database& db) const {
  std::vector<sqlite::Value> params;
  for (auto& part : uniqueKey(record)) {
    if (sqlite::isNull(part.localValue)) return std::nullopt;  // "= NULL" matches nothing
    // Moving is fine here because the vector from uniqueKey is a temporary that belongs to this
    // loop.
    params.push_back(std::move(part.localValue));
  }
  auto row = db.queryOne(lookupSql_, params);
  if (!row || row->size() == 0) return std::nullopt;
  // An id that is not an integer counts as no match rather than as an error.
  if (auto id = std::get_if<std::int64_t>(&row->at(0))) return *id;
  return std::nullopt;
}

// Returns a reference into the caller's record, so it must not outlive that record.
template <class T>
const T& ModelAdapter<T>::held(const StoredRecord& record) {
  if (auto p = std::get_if<T>(&record)) return *p;
  throw std::invalid_argument("record is not a " + std::string(enumName(modelTypeOf<T>())));
}

template <class T>
Result<StoredRecord> ModelAdapter<T>::fromRemoteAny(const Json& row) const {
  auto r = fromRemote(row);
  // Result<T> and Result<StoredRecord> are different types, so the failure is passed on
  // explicitly.
  if (!r) return r.failure();
  return StoredRecord(std::move(r).value());
}

template <class T>
Json ModelAdapter<T>::toRemoteAny(const StoredRecord& record) const {
  return toRemote(held(record));
}

template <class T>
Result<StoredRecord> ModelAdapter<T>::fromLocalAny(const sqlite::Row& row) const {
  auto r = fromLocal(row);
  if (!r) return r.failure();
  return StoredRecord(std::move(r).value());
}

template <class T>
LocalRow ModelAdapter<T>::toLocalAny(const StoredRecord& record) const {
  return toLocal(held(record));
}

template <class T>
std::optional<std::int64_t> ModelAdapter<T>::primaryKeyLookupAny(const StoredRecord& record,
                                                                 sqlite::Database& db) const {
  return primaryKeyLookup(held(record), db);
}

template <class T>
std::vector<KeyPart> ModelAdapter<T>::uniqueKeyAny(const StoredRecord& record) const {
  return uniqueKey(held(record));
}

// The template bodies live in this file, so each model needs an instantiation here to pair with
// its extern declaration in the header; leaving one out breaks linking.
template class ModelAdapter<Agreement>;
template class ModelAdapter<Contract>;
template class ModelAdapter<Payment>;
template class ModelAdapter<Property>;
template class ModelAdapter<PropertyLog>;
template class ModelAdapter<SummaryCount>;
template class ModelAdapter<SummaryCountTotal>;
template class ModelAdapter<Tenant>;
template class ModelAdapter<UserPropertyAccess>;

}  // namespace tenvora
