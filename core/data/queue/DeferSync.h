#pragma once
#include <string>

namespace tenvora {

// A queued record that cannot be sent yet because a record it refers to is missing locally; the job stays
// queued. A value, not an exception: the payload builder returns it.
struct DeferSync {
  std::string message;  // "Property <id> not ready for Log <id>"
  std::string missing;  // "Property/<id>"

  std::string text() const { return "DeferSyncException: " + message + " (missing: " + missing + ")"; }
  bool operator==(const DeferSync&) const = default;
};

}  // namespace tenvora
