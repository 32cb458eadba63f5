/*
 * Decides whether a backend row that failed to read can still be named by its key, and writes the
 * warning for a skipped row.
 */
#include "core/data/models/UnreadableRows.h"

#include "core/data/models/RowFields.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

std::optional<std::string> readableRowKey(const Json& row, const char* key) {
  const Json* id = row.is_object() ? rowField(row, key) : nullptr;
  if (!id || !id->is_string()) return std::nullopt;
  const auto& text = id->get_ref<const std::string&>();
  // A key of 73 bytes passes, one of 74 gives no key.
  if (text.empty() || text.size() > kMaxRowKeyLength) return std::nullopt;
  return text;
}

void logUnreadableRow(std::string_view table, const std::string& id, const std::string& why) {
  appLog("⚠️ Skipped an unreadable " + std::string(table) + " row " + id + ": " + why, LogLevel::warning);
}

}  // namespace tenvora
