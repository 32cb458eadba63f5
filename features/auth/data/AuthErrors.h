#pragma once
#include <stdexcept>
#include <string>

#include "core/foundation/Failure.h"
#include "core/foundation/Result.h"

namespace tenvora {

// What the accounts data sources throw. AuthRepositoryImpl's guard classifies each one; nothing
// above the repository sees them.

// The backend could not be reached: refused or dropped connection, failed host lookup, time-out.
class AuthNetworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The backend's authentication service refused the call; what() is the backend's message.
class BackendAuthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Any other answer of the backend (an HTTP error status, a database error); what() is the text
// the client gives it.
class BackendRequestError : public std::runtime_error {
 public:
  BackendRequestError(int status, std::string text) : std::runtime_error(std::move(text)), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// An error raised by a data source itself; its text form is "Exception: " + message.
class PlainError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The session store failed (the platform's storage, not a malformed value).
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A chosen failure value raised by a data source; passes the guard unchanged.
class FailureError : public std::exception {
 public:
  explicit FailureError(Failure failure) : failure_(std::move(failure)) {}
  const Failure& failure() const { return failure_; }
  const char* what() const noexcept override { return failure_.message.c_str(); }

 private:
  Failure failure_;
};

// The text form of an error, as messages and log lines quote it.
std::string errorTextForm(const std::exception& error);

// The value of a session-store result, or a StorageError.
template <class T>
T valueOrThrow(Result<T> result) {
  if (!result.ok()) throw StorageError(result.failure().message);
  return std::move(result).value();
}
inline void valueOrThrow(VoidResult result) {
  if (!result.ok()) throw StorageError(result.failure().message);
}

}  // namespace tenvora
