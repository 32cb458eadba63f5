/*
 * Decides whether the backend can be used by sending two small reads and repeating them with
 * growing waits. An answer to both ends the check, a refused session ends it at once, and other
 * failures are retried until the attempts run out.
 */
#include <random>

#include "core/data/sync/SyncEngine.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

QCoro::Task<ProbeOutcome> SyncEngine::checkConnectivity() {
  std::function<int()> jitter = jitter_;
  if (!jitter) {
    // The generator sits behind a shared pointer because a lambda's captures are const when it is
    // called, and copies of the std::function then continue one random sequence.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    jitter = [engine] { return std::uniform_int_distribution<int>(0, 499)(*engine); };
  }
  for (int attempt = 1; attempt <= kConnectivityAttempts; ++attempt) {
    appLog("Connectivity check attempt " + std::to_string(attempt) + "/" + std::to_string(kConnectivityAttempts) +
               "...",
           LogLevel::debug);
    // Both probes run at once; the attempt is decided when both have answered (each within its own limit).
    auto tenants = remote_->probe("tenants");
    auto properties = remote_->probe("properties");
    auto first = co_await std::move(tenants);
    auto second = co_await std::move(properties);
    // Only one failure is judged per attempt, and the first probe's takes precedence when both
    // fail.
    const RemoteResult<Json>* failed = !first ? &first : (!second ? &second : nullptr);
    if (!failed) {
      appLog("✅ Connectivity check successful", LogLevel::debug);
      co_return ProbeOutcome::reachable;
    }
    const SyncFailure& f = failed->failure();
    if (f.sessionRefused) {
      // Reached, and refused even after a refresh: asking again cannot help.
      appLog("❌ Connectivity check: the backend refused the session: " + f.text(), LogLevel::warning);
      co_return ProbeOutcome::sessionRefused;
    }
    if (f.timedOut)
      appLog("⏰ Connectivity timeout (attempt " + std::to_string(attempt) + "): " + f.text(), LogLevel::warning);
    else
      appLog("❌ Connectivity check failed (attempt " + std::to_string(attempt) + "): " + f.text(), LogLevel::warning);
    // No wait follows the last attempt, as nothing would come after it.
    if (attempt < kConnectivityAttempts) {
      // The base wait doubles per attempt: 1000 ms after the first, 2000 ms after the second, plus
      // the jitter, 0 to 499 ms by default.
      const auto wait = std::chrono::milliseconds((1 << attempt) * 500 + jitter());
      appLog("Waiting " + std::to_string(wait.count()) + "ms before retry...", LogLevel::debug);
      co_await pause_(wait);
    }
  }
  appLog("Connectivity unstable after 3 attempts", LogLevel::error);
  co_return ProbeOutcome::unreachable;
}

}  // namespace tenvora
