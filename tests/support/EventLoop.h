#pragma once
#include <QCoreApplication>
#include <QCoroTask>

namespace tenvora::test {

// Deliver everything posted so far (broadcasts, queued calls).
inline void drainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Run a coroutine to its end on a nested event loop and return its value.
template <class T>
T runTask(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}
inline void runTask(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

}  // namespace tenvora::test
