/*
 * Works out which records a queued request touches: those it writes, from the URL's key filter and
 * the body's rows, and the parents those rows name. A URL that is no REST table address yields two
 * empty lists.
 */
#include "core/data/queue/QueuedRecords.h"

#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"
#include "core/foundation/Json.h"

namespace tenvora {

QueuedRecords recordsOfQueuedRequest(std::string_view url, const std::optional<std::string>& body) {
  const auto table = tableFromRestUrl(url);
  if (!table) return {};
  const std::string key = primaryKeyColumnFor(*table);
  std::vector<RecordKey> out, needed;
  // A record named by both the filter and the body appears twice in `out`; the sets of
  // RecordJournal fold the two.
  if (auto id = eqFilterValue(url, key)) out.emplace_back(*table, std::move(*id));
  if (body && !body->empty()) {
    // A malformed body parses to a discarded value, which keyOf ignores, so only the key filter
    // counts then.
    const Json parsed = Json::parse(*body, nullptr, false);
    const auto& parents = parentReferencesOf(*table);
    auto keyOf = [&](const Json& row) {
      if (!row.is_object()) return;
      const auto it = row.find(key);
      if (it != row.end() && it->is_string()) out.emplace_back(*table, it->get<std::string>());
      // The records the row names as its parents: the sync sends it only while they are here.
      for (const auto& parent : parents) {
        const auto named = row.find(std::string(parent.column));
        if (named != row.end() && named->is_string() && !named->get_ref<const std::string&>().empty())
          needed.emplace_back(std::string(parent.table), named->get<std::string>());
      }
    };
    if (parsed.is_array())
      for (const auto& row : parsed) keyOf(row);
    else
      keyOf(parsed);
  }
  // With no key found, the request has to count as touching the whole table, or a journal would
  // miss it.
  if (out.empty()) out.emplace_back(*table, std::string(kAnyRecord));
  return {std::move(out), std::move(needed)};
}

}  // namespace tenvora
