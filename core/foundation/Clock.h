#pragma once
#include <memory>

#include "core/foundation/DateTime.h"

namespace tenvora {

// The one source of "now"; tests inject a fake and move it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime nowUtc() const = 0;
  DateTime now() const { return nowUtc().toLocal(); }
};

class SystemClock final : public Clock {
 public:
  DateTime nowUtc() const override;
};

// A clock stopped at one moment: the "now" a worker is handed with its inputs.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(DateTime utc) : utc_(utc) {}
  DateTime nowUtc() const override { return utc_; }

 private:
  DateTime utc_;
};

// The process-wide default, used where no clock was injected.
std::shared_ptr<Clock> systemClock();

}  // namespace tenvora
