#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Clock.h"
#include "tools/local_backend/HttpServer.h"

namespace tenvora::local {

// The ceiling of guesses at one address across all callers. It slows rather than refuses: once the address has
// had `freePerHour` failures within the hour, guesses are checked one at a time, `spacing` apart, and the others
// wait for their turn (answered later, never refused), callers without failures of their own first. So at most
// freePerHour + 3600 s / spacing failures an hour reach the address, and its owner is only kept waiting.
class GuessPacer {
 public:
  struct Pace {
    int freePerHour = 20;
    std::chrono::seconds spacing{45};
  };
  // Guesses waiting at once, over every address; one more is answered at once like a locked caller.
  static constexpr int kMaxWaiting = 1024;

  GuessPacer(std::shared_ptr<Clock> clock, Pace pace);

  // The answer of one guess: `check` now when the address is not under pressure, else later in its turn, each
  // time with the address's failures of the hour asked anew. None when the caller already has a guess waiting
  // there (or too many wait): the caller answers that as it answers a locked caller.
  std::optional<ServerResponse> pace(const std::string& key, const std::string& caller, bool callerClean,
                                     std::function<int()> failuresThisHour, std::function<ServerResponse()> check);
  // A completed reset lifts the pressure on its address.
  void forget(const std::string& key);
  int waiting() const { return static_cast<int>(waiters_.size()); }

 private:
  using Ticket = std::uint64_t;
  struct Waiter {
    std::string key, caller;
    bool clean = false;
  };
  class Turn;
  std::int64_t nowMs() const;
  // Whether a guess may be checked now; counts it when the address is under pressure.
  bool mayCheck(const std::string& key, int failures, std::optional<Ticket> ticket);
  void cancel(Ticket t) { waiters_.erase(t); }

  std::shared_ptr<Clock> clock_;
  Pace pace_;
  std::map<std::string, std::int64_t> lastCheckMs_;  // by key, while under pressure
  std::map<Ticket, Waiter> waiters_;                 // in order of arrival
  Ticket next_ = 1;
};

}  // namespace tenvora::local
