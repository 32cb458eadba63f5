#pragma once
// The lease repository's failure guard and the errors its operations raise. Internal to the data folder.
#include <QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

#include "core/foundation/AppLog.h"
#include "core/foundation/Result.h"

namespace tenvora::lease_detail {

// A message the repository raises; its text is "Exception: " and the message.
struct LeaseError : std::runtime_error {
  explicit LeaseError(const std::string& message) : std::runtime_error("Exception: " + message) {}
};

// A storage failure handed up from the data layer, its text as given.
struct StorageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class T>
T unwrap(Result<T> result) {
  if (!result) throw StorageError(result.failure().message);
  return std::move(result).value();
}
inline void unwrap(VoidResult result) {
  if (!result) throw StorageError(result.failure().message);
}

inline Failure guardFailure(const std::exception& e, const char* fixed) {
  appLog(std::string("Error in LeaseRepositoryImpl: ") + (fixed ? fixed : e.what()) + "\n", LogLevel::error);
  return Failure::server(fixed ? fixed : e.what());
}

// No co_return inside the try block: g++ 12 destroys such a frame's values twice.
template <class T>
QCoro::Task<Result<T>> guarded(QCoro::Task<T> operation, const char* fixed = nullptr) {
  std::optional<T> value;
  std::optional<Failure> failure;
  try {
    value.emplace(co_await std::move(operation));
  } catch (const std::exception& e) {
    failure = guardFailure(e, fixed);
  }
  if (failure) co_return std::move(*failure);
  co_return std::move(*value);
}

inline QCoro::Task<VoidResult> guarded(QCoro::Task<> operation, const char* fixed = nullptr) {
  std::optional<Failure> failure;
  try {
    co_await std::move(operation);
  } catch (const std::exception& e) {
    failure = guardFailure(e, fixed);
  }
  if (failure) co_return std::move(*failure);
  co_return VoidResult{};
}

inline bool isSet(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace tenvora::lease_detail
