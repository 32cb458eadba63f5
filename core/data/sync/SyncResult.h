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
  bool partial = false;  // the run reached its end, but `remaining` of its jobs are still queued
  int remaining = 0;     // jobs loaded by this run and still queued when it ended

  // "SUCCESS: Batch sync finished." / "FAILURE: Sync failed: ..."
  std::string text() const { return std::string(success ? "SUCCESS" : "FAILURE") + ": " + message; }
  bool operator==(const SyncResult&) const = default;

  static SyncResult succeeded(std::string message) { return {true, std::move(message), false, 0}; }
  static SyncResult failed(std::string message, int remaining = 0) {
    return {false, std::move(message), false, remaining};
  }
  static SyncResult incomplete(int remaining, int total) {
    return {false,
            "Batch sync incomplete: " + std::to_string(remaining) + " of " + std::to_string(total) +
                " operations are still queued.",
            true, remaining};
  }
};

}  // namespace tenvora
