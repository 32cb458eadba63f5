#include "core/data/repository/StoreStamp.h"

#include <sqlite3.h>

#include <exception>
#include <optional>

#include "core/data/repository/DataRepository.h"

namespace tenvora {

std::optional<StoreStamp> storeStamp(DataRepository& data) {
  if (!data.initialized()) return std::nullopt;
  try {
    sqlite::Database& db = data.database();
    const auto version = db.queryOne("PRAGMA data_version");
    const auto value = version ? version->integer("data_version") : std::nullopt;
    // The records live in the attached file: another connection's commit there moves only its own version.
    const auto local = db.queryOne("PRAGMA local.data_version");
    const auto localValue = local ? local->integer("data_version") : std::nullopt;
    if (!value || !localValue) return std::nullopt;
    return StoreStamp{sqlite3_total_changes64(db.handle()), *value, *localValue};
  } catch (const std::exception&) {
    return std::nullopt;  // a store that cannot tell shares nothing
  }
}

}  // namespace tenvora
