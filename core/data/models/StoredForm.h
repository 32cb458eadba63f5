#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/data/models/ModelDictionary.h"

namespace tenvora {

// A record as the local store gives it back once written: an absent list reads as empty, a time as its stored
// text reads. A refresh hands on its rows in this form, so that the local reload of the same rows that follows
// finds nothing changed. A record that would not read back is given as it is.
template <class T>
T storedForm(const T& record);

// Test-only: records handed on as they are, so that a test can show what the stored form prevents.
struct StoredFormHooks {
  bool off = false;
};
StoredFormHooks& storedFormHooks();

template <class T>
T storedForm(const T& record) {
  if (storedFormHooks().off) return record;
  const auto& adapter = localModelDictionary().adapter<T>();
  auto columns = std::make_shared<std::vector<std::string>>(1, std::string(kLocalIdColumn));
  std::vector<sqlite::Value> values(1, sqlite::Value(record.primaryKey.value_or(0)));
  for (auto& cell : adapter.toLocal(record)) {
    columns->push_back(std::move(cell.column));
    values.push_back(std::move(cell.value));
  }
  auto back = adapter.fromLocal(sqlite::Row(std::move(columns), std::move(values)));
  if (!back) return record;
  T out = std::move(back).value();
  out.primaryKey = record.primaryKey;
  return out;
}

}  // namespace tenvora
