#pragma once
#include <cassert>
#include <utility>
#include <variant>

#include "core/backend/BackendError.h"

namespace tenvora {

// A backend call's value or its BackendError. Nothing in the client throws to callers.
template <class T>
class [[nodiscard]] BackendResult {
 public:
  // Only for waiting helpers that need a default value; holds an error until assigned.
  BackendResult() : data_(std::in_place_index<1>, BackendError::decode("no result")) {}
  BackendResult(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  BackendResult(BackendError error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { assert(ok()); return std::get<0>(data_); }
  T& value() & { assert(ok()); return std::get<0>(data_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(data_)); }
  const BackendError& error() const { assert(!ok()); return std::get<1>(data_); }

 private:
  std::variant<T, BackendError> data_;
};

template <>
class [[nodiscard]] BackendResult<void> {
 public:
  BackendResult() = default;
  BackendResult(BackendError error) : error_(std::move(error)), ok_(false) {}
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const BackendError& error() const { assert(!ok_); return error_; }

 private:
  BackendError error_;
  bool ok_ = true;
};

}  // namespace tenvora
