#pragma once
#include <string>

#include "core/foundation/Enums.h"

namespace tenvora {

// The outcome of one sync run. A run that reached its end with jobs still queued is `partial`, not a success:
// the message says how many are left. The message is the English text for the log; screens build theirs
// from the kind and the counts.
struct SyncResult {
  static constexpr const char* kNothingToDo = "No pending operations.";
  static constexpr const char* kFinished = "Batch sync finished.";
  static constexpr const char* kTimedOut = "Sync operation timed out.";

  bool success = false;
  std::string message;
  bool partial = false;  // the run reached its end, but jobs are still queued or were refused for good
  SyncOutcome kind = SyncOutcome::failed;
  int total = 0;    // jobs loaded by this run
  int queued = 0;   // of those, still queued when it ended
  int refused = 0;  // of those, taken off the queue because the backend refused them for good

  // "SUCCESS: Batch sync finished." / "FAILURE: Sync failed: ..."
  std::string text() const { return std::string(success ? "SUCCESS" : "FAILURE") + ": " + message; }
  bool operator==(const SyncResult&) const = default;

  static SyncResult succeeded(std::string message, SyncOutcome kind = SyncOutcome::finished, int total = 0) {
    return {true, std::move(message), false, kind, total, 0, 0};
  }
  static SyncResult failed(std::string message, int queued = 0, SyncOutcome kind = SyncOutcome::failed, int total = 0) {
    return {false, std::move(message), false, kind, total, queued, 0};
  }
  static SyncResult incomplete(int queued, int refused, int total) {
    std::string message = "Batch sync incomplete: ";
    if (queued > 0) {
      message += std::to_string(queued) + " of " + std::to_string(total) + " operations are still queued";
      if (refused > 0) message += ", " + std::to_string(refused) + " were refused by the server";
    } else {
      message += std::to_string(refused) + " of " + std::to_string(total) + " operations were refused by the server";
    }
    return {false, message + ".", true, SyncOutcome::incomplete, total, queued, refused};
  }
};

}  // namespace tenvora
