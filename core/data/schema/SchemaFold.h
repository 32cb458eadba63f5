#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/data/schema/Migration.h"

namespace tenvora {

// The statements that create, in one step, the schema a run of `migrations` leaves on an empty database:
// each table with its final columns, UNIQUE constraints and AUTOINCREMENT key, then its indexes. Empty
// (nullopt) when a command would fail on the way (a missing table or column, a column added twice), so
// that the step-by-step run reports it.
std::optional<std::vector<std::string>> foldedSchemaSql(const std::vector<const Migration*>& migrations);

}  // namespace tenvora
