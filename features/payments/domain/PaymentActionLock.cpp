/*
 * Compares the clock with the last accepted time of a key; no timer runs, so a key becomes free
 * just by time passing.
 */
#include "features/payments/domain/PaymentActionLock.h"

#include <utility>

namespace tenvora {

PaymentActionLock::PaymentActionLock(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

bool PaymentActionLock::tryAcquire(const std::string& key) {
  const std::int64_t now = clock_->nowUtc().microsecondsSinceEpoch();
  auto it = acceptedAt_.find(key);
  // The window's end is exclusive: at exactly 2,000,000 microseconds the key is accepted again.
  if (it != acceptedAt_.end() && now - it->second < kWindowMicros) return false;
  acceptedAt_[key] = now;
  return true;
}

std::int64_t PaymentActionLock::remainingMillis(const std::string& key) const {
  auto it = acceptedAt_.find(key);
  if (it == acceptedAt_.end()) return 0;
  const std::int64_t left = kWindowMicros - (clock_->nowUtc().microsecondsSinceEpoch() - it->second);
  // Whole milliseconds, rounded down: 1,999 microseconds left gives 1.
  return left < 0 ? 0 : left / 1000;
}

}  // namespace tenvora
