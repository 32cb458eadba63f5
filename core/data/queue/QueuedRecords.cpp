#include "core/data/queue/QueuedRecords.h"

#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"
#include "core/foundation/Json.h"

namespace tenvora {

std::vector<RecordKey> recordsOfQueuedRequest(std::string_view url, const std::optional<std::string>& body) {
  const auto table = tableFromRestUrl(url);
  if (!table) return {};
  const std::string key = primaryKeyColumnFor(*table);
  std::vector<RecordKey> out;
  if (auto id = eqFilterValue(url, key)) out.emplace_back(*table, std::move(*id));
  if (body && !body->empty()) {
    const Json parsed = Json::parse(*body, nullptr, false);
    auto keyOf = [&](const Json& row) {
      if (!row.is_object()) return;
      const auto it = row.find(key);
      if (it != row.end() && it->is_string()) out.emplace_back(*table, it->get<std::string>());
    };
    if (parsed.is_array())
      for (const auto& row : parsed) keyOf(row);
    else
      keyOf(parsed);
  }
  if (out.empty()) out.emplace_back(*table, std::string(kAnyRecord));
  return out;
}

}  // namespace tenvora
