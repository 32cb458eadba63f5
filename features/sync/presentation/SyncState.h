#pragma once
#include <string>
#include <variant>

#include "core/foundation/Enums.h"

namespace tenvora {

struct SyncInitial {
  bool operator==(const SyncInitial&) const = default;
};
struct SyncInProgress {
  bool operator==(const SyncInProgress&) const = default;
};
struct SyncSucceeded {
  SyncAction action = SyncAction::sync;
  bool operator==(const SyncSucceeded&) const = default;
};
struct SyncFailed {
  std::string message;
  bool operator==(const SyncFailed&) const = default;
};

using SyncState = std::variant<SyncInitial, SyncInProgress, SyncSucceeded, SyncFailed>;

}  // namespace tenvora
