#pragma once
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace tenvora::test {

// Deliver everything posted so far (broadcasts, queued calls).
inline void drainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Run a coroutine to its end on a nested event loop and return its value. Works for values without a
// default constructor (Result<T>), which QCoro::waitFor cannot hold.
template <class T>
T runTask(QCoro::Task<T>&& task) {
  std::optional<T> out;
  auto wrapper = [](QCoro::Task<T> inner, std::optional<T>& slot) -> QCoro::Task<> {
    slot.emplace(co_await std::move(inner));
  };
  QCoro::waitFor(wrapper(std::move(task), out));
  return std::move(*out);
}
inline void runTask(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

// Deliver events until the condition holds or a loopback answer is overdue (real time: network I/O only).
inline bool waitUntil(const std::function<bool()>& done, int limitMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace tenvora::test
