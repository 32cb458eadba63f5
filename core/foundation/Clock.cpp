/*
 * Reads the system clock as UTC in whole microseconds and shares one lazily created instance of it
 * across the process.
 */
#include "core/foundation/Clock.h"

#include <chrono>

namespace tenvora {

DateTime SystemClock::nowUtc() const {
  using namespace std::chrono;
  const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return DateTime::fromMicrosecondsSinceEpoch(us, true);
}

std::shared_ptr<Clock> systemClock() {
  static const auto clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace tenvora
