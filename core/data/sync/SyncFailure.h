#pragma once
#include <string>
#include <utility>

#include "core/foundation/Enums.h"

namespace tenvora {

// A failed backend call as the sync sees it. The class of a failure is decided by the HTTP status and the
// backend's error code alone; the message is only for logs (an id holding "404" must not change the class).
struct SyncFailure {
  int status = 0;      // 0: no answer arrived
  std::string code;    // the backend's error code field: "23505", "42501", "PGRST116"; empty when none
  bool timedOut = false;
  std::string message;
  bool sessionRefused = false;  // the backend refused the session's token (after the client's one refresh)

  bool answered() const { return status != 0; }
  // "message (status 409, code 23505)": what the log lines show.
  std::string text() const;

  static SyncFailure noAnswer(std::string message, bool timedOut = false) {
    return {0, {}, timedOut, std::move(message), false};
  }
  static SyncFailure http(int status, std::string code, std::string message) {
    return {status, std::move(code), false, std::move(message), false};
  }
  bool operator==(const SyncFailure&) const = default;
};

// permanent: the backend will never take this write as it is (constraint, bad request, missing table);
// transient: the failure may pass (no answer, time-out, overload, server error); unknown: anything else,
// handled like transient.
SyncErrorType classifySyncError(const SyncFailure& failure);

// The backend refused the signed-in account the write (row-level security, 403). Such a write is kept and
// reported, never dropped: the rights may come back, and the user must learn of it.
bool isPermissionRefusal(const SyncFailure& failure);

}  // namespace tenvora
