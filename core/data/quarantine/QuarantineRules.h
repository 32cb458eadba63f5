#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/data/queue/QueueRow.h"

namespace tenvora {

// Why a row read from a quarantine file of `userId` must not go back into the queue, or none when it may:
// a write method, the configured backend's REST path of a known table with a key filter, no credential or
// unknown headers, the same owner.
std::optional<std::string> quarantineRowRefusal(const QueueRow& row, std::string_view backendUrl,
                                                std::string_view userId);

}  // namespace tenvora
