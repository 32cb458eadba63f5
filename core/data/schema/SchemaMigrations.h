#pragma once
#include <cstdint>
#include <vector>

#include "core/data/schema/Migration.h"

namespace tenvora {

// The schema history of the local database, in version order: 33 migrations.
const std::vector<Migration>& schemaMigrations();

inline constexpr std::int64_t kNewestSchemaVersion = 20261217010000;

}  // namespace tenvora
