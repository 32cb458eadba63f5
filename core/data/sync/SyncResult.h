#pragma once
#include <string>

namespace tenvora {

// The outcome of one sync run. A run that reached its end with jobs still queued is `partial`, not a success:
// the message says how many are left.
struct SyncResult {
  static constexpr const char* kNothingToDo = "No pending operations.";
  static constexpr const char* kFinished = "Batch sync finished.";
  static constexpr const char* kTimedOut = "Sync operation timed out.";

  bool success = false;
  std::string message;
  bool partial = false;  // the run reached its end, but jobs are still queued or were refused for good
  int remaining = 0;     // jobs loaded by this run and still queued when it ended

  // "SUCCESS: Batch sync finished." / "FAILURE: Sync failed: ..."
  std::string text() const { return std::string(success ? "SUCCESS" : "FAILURE") + ": " + message; }
  bool operator==(const SyncResult&) const = default;

  static SyncResult succeeded(std::string message) { return {true, std::move(message), false, 0}; }
  static SyncResult failed(std::string message, int remaining = 0) {
    return {false, std::move(message), false, remaining};
  }
  // `remaining` still queued, `refused` taken off the queue because the backend refused them for good.
  static SyncResult incomplete(int remaining, int refused, int total) {
    std::string message = "Batch sync incomplete: ";
    if (remaining > 0) {
      message += std::to_string(remaining) + " of " + std::to_string(total) + " operations are still queued";
      if (refused > 0) message += ", " + std::to_string(refused) + " were refused by the server";
    } else {
      message += std::to_string(refused) + " of " + std::to_string(total) + " operations were refused by the server";
    }
    return {false, message + ".", true, remaining};
  }
};

}  // namespace tenvora
