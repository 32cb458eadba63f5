#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/data/queue/OfflineRequestQueue.h"

namespace tenvora {

// Removes queued DELETEs of `table` whose `keyColumn` filter names one of `ids` (records the backend has just
// returned). Returns how many rows were removed.
int cancelPendingDeletes(OfflineRequestQueue& queue, std::string_view backendUrl, std::string_view table,
                         std::string_view keyColumn, const std::vector<std::string>& ids);

}  // namespace tenvora
