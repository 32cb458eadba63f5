#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace tenvora::test {

// Delivers events until the condition holds or the loopback answer is overdue.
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
