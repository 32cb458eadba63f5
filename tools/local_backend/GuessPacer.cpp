#include "tools/local_backend/GuessPacer.h"

#include <iterator>

namespace tenvora::local {

// A waiting guess: checked when its turn comes; its place is given up when its connection goes.
class GuessPacer::Turn : public DeferredAnswer {
 public:
  Turn(GuessPacer& pacer, Ticket ticket, std::function<int()> failures, std::function<ServerResponse()> check)
      : pacer_(pacer), ticket_(ticket), failures_(std::move(failures)), check_(std::move(check)) {}
  ~Turn() override { pacer_.cancel(ticket_); }
  std::optional<ServerResponse> poll() override {
    auto it = pacer_.waiters_.find(ticket_);
    if (it == pacer_.waiters_.end() || !pacer_.mayCheck(it->second.key, failures_(), ticket_)) return std::nullopt;
    pacer_.cancel(ticket_);
    return check_();
  }

 private:
  GuessPacer& pacer_;
  Ticket ticket_;
  std::function<int()> failures_;
  std::function<ServerResponse()> check_;
};

GuessPacer::GuessPacer(std::shared_ptr<Clock> clock, Pace pace) : clock_(std::move(clock)), pace_(pace) {}

std::int64_t GuessPacer::nowMs() const { return clock_->nowUtc().millisecondsSinceEpoch(); }

bool GuessPacer::mayCheck(const std::string& key, int failures, std::optional<Ticket> ticket) {
  if (failures < pace_.freePerHour) return true;
  // The ceiling holds exactly, whatever the turns: a full hour waits for its oldest failure to age out.
  if (failures >= pace_.freePerHour + static_cast<int>(3600 / pace_.spacing.count())) return false;
  // The first in line: a caller without failures of its own before the others, then by arrival.
  std::optional<Ticket> first;
  for (const auto& [t, w] : waiters_)
    if (w.key == key && (!first || (w.clean && !waiters_.at(*first).clean))) first = t;
  if (first && first != ticket) return false;
  const std::int64_t now = nowMs();
  const auto last = lastCheckMs_.find(key);
  if (last != lastCheckMs_.end() && now - last->second < std::chrono::milliseconds(pace_.spacing).count()) return false;
  // Keys whose pause is long over are not kept.
  for (auto it = lastCheckMs_.begin(); it != lastCheckMs_.end();)
    it = now - it->second >= std::chrono::milliseconds(pace_.spacing).count() ? lastCheckMs_.erase(it) : std::next(it);
  lastCheckMs_[key] = now;
  return true;
}

std::optional<ServerResponse> GuessPacer::pace(const std::string& key, const std::string& caller, bool callerClean,
                                               std::function<int()> failuresThisHour,
                                               std::function<ServerResponse()> check) {
  if (mayCheck(key, failuresThisHour(), std::nullopt)) return check();
  if (static_cast<int>(waiters_.size()) >= kMaxWaiting) return std::nullopt;
  for (const auto& [t, w] : waiters_)
    if (w.key == key && w.caller == caller) return std::nullopt;
  const Ticket ticket = next_++;
  waiters_[ticket] = Waiter{key, caller, callerClean};
  return ServerResponse::deferred(
      std::make_shared<Turn>(*this, ticket, std::move(failuresThisHour), std::move(check)));
}

void GuessPacer::forget(const std::string& key) { lastCheckMs_.erase(key); }

}  // namespace tenvora::local
