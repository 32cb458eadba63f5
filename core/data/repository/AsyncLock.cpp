#include "core/data/repository/AsyncLock.h"

#include <QCoreApplication>
#include <QTimer>

namespace tenvora {

void AsyncLock::unlock() {
  if (waiters_.empty()) {
    held_ = false;
    return;
  }
  // The lock passes straight to the next waiter; it resumes on a later turn, not inside the releaser.
  auto next = waiters_.front();
  waiters_.pop_front();
  if (QCoreApplication::instance()) QTimer::singleShot(0, QCoreApplication::instance(), [next] { next.resume(); });
  else next.resume();
}

}  // namespace tenvora
