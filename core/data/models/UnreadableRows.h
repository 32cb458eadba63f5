#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// The longest key a row of ours has: a grant's, two UUIDs and "_".
inline constexpr std::size_t kMaxRowKeyLength = 73;

// The key of a backend row that did not read, when the key itself reads (a text of at most kMaxRowKeyLength
// characters).
std::optional<std::string> readableRowKey(const Json& row, const char* key);

// The rows of a backend read that read. One that does not, but whose key does, is another user's bad value:
// it is left out with a log line and its key noted in `unreadable`, so that its local copy is kept and counted
// as present, instead of failing everybody's refresh. A row without a readable key fails the read, so that no
// purge ever takes records for gone that the backend only failed to describe.
template <class Model>
Result<std::vector<Model>> readRowsKeepingUnreadable(const std::vector<Json>& rows, std::string_view table,
                                                     const char* key, std::set<std::string>& unreadable);

void logUnreadableRow(std::string_view table, const std::string& id, const std::string& why);

template <class Model>
Result<std::vector<Model>> readRowsKeepingUnreadable(const std::vector<Json>& rows, std::string_view table,
                                                     const char* key, std::set<std::string>& unreadable) {
  std::vector<Model> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    auto model = Model::fromJson(row);
    if (model) {
      out.push_back(std::move(model).value());
      continue;
    }
    auto id = readableRowKey(row, key);
    if (!id) return model.failure();
    logUnreadableRow(table, *id, model.failure().message);
    unreadable.insert(std::move(*id));
  }
  return out;
}

}  // namespace tenvora
