#pragma once
#include <QCoroTask>

#include <optional>

namespace tenvora::test {

// Runs a task to its end for values without a default constructor (Result<T>), which
// QCoro::waitFor cannot hold.
template <class T>
T runToEnd(QCoro::Task<T>&& task) {
  std::optional<T> out;
  auto wrapper = [](QCoro::Task<T> inner, std::optional<T>& slot) -> QCoro::Task<> { slot.emplace(co_await std::move(inner)); };
  QCoro::waitFor(wrapper(std::move(task), out));
  return std::move(*out);
}

}  // namespace tenvora::test
