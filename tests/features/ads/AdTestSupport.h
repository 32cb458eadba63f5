#pragma once
#include <QTimer>

#include "tests/support/EventLoop.h"

namespace tenvora::test {

// Fires a pending timer now.
inline void fire(QTimer& timer) {
  timer.start(0);
  drainEvents();
}
inline void fire(QTimer* timer) { fire(*timer); }

}  // namespace tenvora::test
