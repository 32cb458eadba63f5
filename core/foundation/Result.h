/*
 * Carries the outcome of an operation as either a value or a Failure, with implicit constructors
 * so a function can return either directly. Callers test ok() before reading a side.
 */
#pragma once
#include <cassert>
#include <utility>
#include <variant>

#include "core/foundation/Failure.h"

namespace tenvora {

// A value or a Failure. Nothing above a repository sees an exception.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : data_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // With NDEBUG the assert is gone, and std::get throws std::bad_variant_access on a failed
  // result.
  const T& value() const& { assert(ok()); return std::get<0>(data_); }
  T& value() & { assert(ok()); return std::get<0>(data_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(data_)); }
  const Failure& failure() const { assert(!ok()); return std::get<1>(data_); }

  bool operator==(const Result&) const = default;

 private:
  std::variant<T, Failure> data_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Unlike the variant form, a success read here without asserts yields the default Failure, whose
  // kind is server.
  const Failure& failure() const { assert(!ok_); return failure_; }

  bool operator==(const Result&) const = default;

 private:
  Failure failure_;
  bool ok_ = true;
};

using VoidResult = Result<void>;

}  // namespace tenvora
