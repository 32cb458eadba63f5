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
// The English message is what the log keeps; screens show syncFailureText of the kind and counts.
struct SyncFailed {
  std::string message;
  SyncOutcome kind = SyncOutcome::failed;
  int total = 0;
  int queued = 0;
  int refused = 0;
  bool operator==(const SyncFailed&) const = default;
};

using SyncState = std::variant<SyncInitial, SyncInProgress, SyncSucceeded, SyncFailed>;

}  // namespace tenvora
