#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/backend/BackendConfig.h"

namespace tenvora {

// Percent-encodes everything but the unreserved characters (and those in keep), so "&", "=", "," and ")" in a
// value stay inside that value.
std::string percentEncode(std::string_view text, std::string_view keep = {});
// One "in" list element, double-quoted with '"' and '\' escaped: a "," or ")" inside stays part of it.
std::string quoteListValue(std::string_view value);

// A table read or the target of a write: the table, the columns, the filters, order and limit.
// Column names come from our own code; values are always encoded.
class RestQuery {
 public:
  explicit RestQuery(std::string table) : table_(std::move(table)) {}

  RestQuery& select(std::string columns);  // "*" by default; spaces are dropped
  RestQuery& eq(const std::string& column, const std::string& value) { return filter(column, "eq." + value); }
  RestQuery& eq(const std::string& column, const char* value) { return eq(column, std::string(value)); }
  RestQuery& eq(const std::string& column, bool value) { return filter(column, value ? "eq.true" : "eq.false"); }
  RestQuery& eq(const std::string& column, int value) { return filter(column, "eq." + std::to_string(value)); }
  RestQuery& eq(const std::string& column, std::int64_t value) { return filter(column, "eq." + std::to_string(value)); }
  RestQuery& neq(const std::string& column, const std::string& value) { return filter(column, "neq." + value); }
  RestQuery& gt(const std::string& column, const std::string& value) { return filter(column, "gt." + value); }
  RestQuery& neq(const std::string& column, const char* value) { return neq(column, std::string(value)); }
  RestQuery& in(const std::string& column, const std::vector<std::string>& values);
  RestQuery& isNull(const std::string& column) { return filter(column, "is.null"); }
  RestQuery& notNull(const std::string& column) { return filter(column, "not.is.null"); }
  RestQuery& is(const std::string& column, bool value) { return filter(column, value ? "is.true" : "is.false"); }
  RestQuery& order(const std::string& column, bool ascending = true, std::optional<bool> nullsFirst = std::nullopt);
  RestQuery& limit(int rows);
  RestQuery& offset(int rows);  // rows skipped before the first one answered
  RestQuery& timeout(std::chrono::milliseconds t) { timeout_ = t; return *this; }
  // Asks the backend for the number of rows the filters select (count=exact, answered in Content-Range).
  RestQuery& countRows() { counted_ = true; return *this; }

  const std::string& table() const { return table_; }
  const std::string& columns() const { return columns_; }
  std::chrono::milliseconds requestTimeout() const { return timeout_; }
  bool countsRows() const { return counted_; }
  // "select=..&col=op.value&order=..&limit=.." with every value percent-encoded.
  std::string queryString(bool withSelect = true) const;
  // The table's address with the query; a write target names "select" only when columns were chosen.
  std::string url(const BackendConfig& config, bool forRead = true) const;

 private:
  RestQuery& filter(const std::string& column, std::string opValue);

  std::string table_;
  std::string columns_ = "*";
  bool columnsSet_ = false;
  std::vector<std::pair<std::string, std::string>> filters_;
  std::vector<std::string> order_;
  std::optional<int> limit_;
  std::optional<int> offset_;
  std::chrono::milliseconds timeout_ = kDefaultBackendTimeout;
  bool counted_ = false;
};

}  // namespace tenvora
