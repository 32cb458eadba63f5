/*
 * Builds a stamp of the local store's state from two SQLite counters, or none when it cannot be
 * read.
 */
#include "features/finance/data/summary/StoreStamp.h"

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
    if (!value) return std::nullopt;
    // The first counter covers rows changed through this connection, the second commits made by
    // other connections; neither covers both.
    return StoreStamp{sqlite3_total_changes64(db.handle()), *value};
  } catch (const std::exception&) {
    return std::nullopt;  // a store that cannot tell shares nothing
  }
}

}  // namespace tenvora
