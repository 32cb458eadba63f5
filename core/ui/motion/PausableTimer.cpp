/*
 * Counts down against a Clock, while the single-shot Qt timer only decides when to look at it
 * again. While running, remaining_ holds the time left at runningSince_, and pausing folds the
 * elapsed part into it. Each wake-up goes through poll, which either waits for the rest or ends
 * the run.
 */
#include "core/ui/motion/PausableTimer.h"

namespace tenvora {
using namespace std::chrono;

PausableTimer::PausableTimer(std::shared_ptr<Clock> clock, milliseconds interval, std::function<void()> onExpired,
                             QObject* parent)
    : QObject(parent), clock_(std::move(clock)), remaining_(interval), onExpired_(std::move(onExpired)) {
  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
  connect(&wake_, &QTimer::timeout, this, &PausableTimer::poll);
}

void PausableTimer::start() {
  running_ = true;
  paused_ = false;
  runningSince_ = clock_->nowUtc();
  arm();
}

void PausableTimer::pause() {
  if (!running_ || paused_) return;
  // Must come before paused_ is set, since remaining() then returns the stored value: 5000 ms
  // paused after 1200 stores 3800.
  remaining_ = remaining();
  paused_ = true;
  wake_.stop();
}

void PausableTimer::resume() {
  if (!running_ || !paused_) return;
  paused_ = false;
  runningSince_ = clock_->nowUtc();
  arm();
}

void PausableTimer::stop() {
  running_ = false;
  wake_.stop();
}

milliseconds PausableTimer::remaining() const {
  if (!running_ || paused_) return remaining_;
  const auto elapsed = duration_cast<milliseconds>(clock_->nowUtc().difference(runningSince_));
  return std::max(milliseconds{0}, remaining_ - elapsed);
}

void PausableTimer::poll() {
  if (!running_ || paused_) return;
  if (remaining() > milliseconds{0}) {
    arm();
    return;
  }
  // Cleared before the handler runs, so the handler may call start() again.
  running_ = false;
  wake_.stop();
  if (onExpired_) onExpired_();
}

void PausableTimer::arm() { wake_.start(int(std::max<long long>(1, remaining().count()))); }

}  // namespace tenvora
