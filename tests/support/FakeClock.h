#pragma once
#include <chrono>

#include "core/foundation/Clock.h"

namespace tenvora::test {

// A clock that only moves when told to.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(DateTime start = DateTime::utc(2026, 1, 15, 9, 0)) : now_(start.toUtc()) {}
  DateTime nowUtc() const override { return now_; }
  void set(DateTime t) { now_ = t.toUtc(); }
  void advance(std::chrono::microseconds d) { now_ = now_.add(d); }

 private:
  DateTime now_;
};

}  // namespace tenvora::test
