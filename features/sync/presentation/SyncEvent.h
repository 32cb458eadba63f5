#pragma once
#include <string>
#include <variant>

namespace tenvora {

struct SyncRequested {
  bool operator==(const SyncRequested&) const = default;
};
// Sets the previous account's unsent queue aside (a different account signed in).
struct QuarantineQueueRequested {
  std::string userId;
  bool operator==(const QuarantineQueueRequested&) const = default;
};
// Puts the signed-in account's quarantined queue back.
struct RestoreQueueRequested {
  std::string userId;
  bool operator==(const RestoreQueueRequested&) const = default;
};

using SyncEvent = std::variant<SyncRequested, QuarantineQueueRequested, RestoreQueueRequested>;

}  // namespace tenvora
