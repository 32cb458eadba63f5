#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/foundation/Clock.h"

namespace tenvora {

// Refuses a second acceptance of one key inside a short window: a debounce against repeated taps, not a mutex.
// Keys are never removed; an accepted key ages out. A refusal does not restart the window.
class PaymentActionLock {
 public:
  static constexpr std::int64_t kWindowMicros = 2'000'000;

  explicit PaymentActionLock(std::shared_ptr<Clock> clock = systemClock());

  bool tryAcquire(const std::string& key);
  std::int64_t remainingMillis(const std::string& key) const;

  static std::string keyFor(const std::string& contractId) { return "payment_record_" + contractId; }

 private:
  std::shared_ptr<Clock> clock_;
  std::unordered_map<std::string, std::int64_t> acceptedAt_;  // micros since epoch
};

}  // namespace tenvora
