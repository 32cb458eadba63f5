/*
 * Builds in-memory database rows for adapter tests and looks up single cells, so conversions can
 * be tested without a database. Both builders fill names and values in the same order, because a
 * row pairs them by index.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/data/models/ModelAdapter.h"

namespace tenvora::test {

// A local row as the store would read it back: `_local_id` first, then the written cells.
inline sqlite::Row readBack(const LocalRow& cells, std::int64_t localId) {
  auto columns = std::make_shared<std::vector<std::string>>();
  std::vector<sqlite::Value> values;
  columns->push_back(std::string(kLocalIdColumn));
  values.emplace_back(localId);
  for (const auto& cell : cells) {
    columns->push_back(cell.column);
    values.push_back(cell.value);
  }
  return sqlite::Row(std::move(columns), std::move(values));
}

inline sqlite::Row rowOf(std::vector<std::pair<std::string, sqlite::Value>> cells) {
  auto columns = std::make_shared<std::vector<std::string>>();
  std::vector<sqlite::Value> values;
  for (auto& [c, v] : cells) {
    columns->push_back(c);
    values.push_back(std::move(v));
  }
  return sqlite::Row(std::move(columns), std::move(values));
}

// The result refers into `row`, which must outlive it. For an unknown column it is a static text
// value, so a comparison fails visibly instead of reading a dangling reference.
inline const sqlite::Value& cell(const LocalRow& row, const std::string& column) {
  for (const auto& c : row)
    if (c.column == column) return c.value;
  static const sqlite::Value missing = std::string("<missing column>");
  return missing;
}

}  // namespace tenvora::test
