/*
 * Answers whether the grace period has run out, asking the config service first and falling back
 * to a calculation from stored values when that attempt throws. If the fallback throws as well,
 * the answer is false, so a std::exception from either path ends in a log line and not in a failed
 * result. The diagnostics read the same store and config on their own and replace a failed run
 * with a fixed set of null entries.
 */
#include "features/auth/domain/usecases/CheckGracePeriodUseCase.h"

#include "core/foundation/AppLog.h"
#include "features/auth/data/AuthErrors.h"

namespace tenvora {

CheckGracePeriodUseCase::CheckGracePeriodUseCase(std::shared_ptr<AuthLocalDataSource> store,
                                                 std::shared_ptr<SessionConfigService> config,
                                                 std::shared_ptr<Clock> clock)
    : store_(std::move(store)), config_(std::move(config)), clock_(std::move(clock)) {}

QCoro::Task<Result<bool>> CheckGracePeriodUseCase::operator()() {
  consoleLine("🔍 Starting grace period check (primary server-based)");
  // Declared outside the try because C++ allows no co_await in a catch handler: the handler only
  // keeps the text, and the fallback is awaited after it.
  std::string primaryError;
  try {
    const bool expired = co_await config_->isGraceExpired();
    if (expired) {
      const auto lastRefresh = valueOrThrow(co_await store_->getLastRefreshTime());
      const auto grace = valueOrThrow(co_await store_->getGracePeriodSeconds());
      consoleLine("❌ Grace period exceeded (server check). Last refresh: " +
                  (lastRefresh ? lastRefresh->toIso8601() : std::string("null")) + ", config limit: " +
                  (grace ? std::to_string(*grace) : std::string("unknown")) + "s");
    } else {
      consoleLine("✅ Grace period OK (server check returned not expired).");
    }
    co_return expired;
  } catch (const std::exception& e) {
    primaryError = errorTextForm(e);
  }
  consoleLine("⚠️ Primary grace period check failed: " + primaryError);
  consoleLine("🔁 Trying cache fallback check...");
  std::string fallbackError;
  try {
    // Awaited inside the try, so that an exception from the cached calculation surfaces here and
    // still ends in the final false.
    co_return co_await cachedCalculation();
  } catch (const std::exception& e) {
    fallbackError = errorTextForm(e);
  }
  consoleLine("❌ Cache fallback also failed: " + fallbackError);
  consoleLine("ℹ️ Ultimate fallback: keeping session alive to avoid lockouts.");
  co_return false;
}

QCoro::Task<bool> CheckGracePeriodUseCase::cachedCalculation() {
  // Asked before the stored values are read: a stale cache settles the answer as false, whatever
  // those values would have given.
  if (co_await config_->isCacheStale()) {
    consoleLine("❌ Cache is stale/unreliable and server unreachable. Keeping session alive (benefit of doubt).");
    co_return false;
  }
  const auto lastRefresh = valueOrThrow(co_await store_->getLastRefreshTime());
  const auto grace = valueOrThrow(co_await store_->getGracePeriodSeconds());
  if (!lastRefresh || !grace) {
    consoleLine("⚠️ Missing cached values (lastRefresh/graceSeconds). Keeping session alive.");
    co_return false;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(clock_->nowUtc().difference(*lastRefresh)).count();
  // Strictly greater, on whole seconds: with a limit of 3600, an elapsed time of 3600.9 s is cut
  // to 3600 and still valid, while 3601 is exhausted.
  const bool exhausted = elapsed > *grace;
  if (exhausted) {
    consoleLine("❌ Grace period exceeded (cached calculation). elapsed: " + std::to_string(elapsed) +
                "s, limit: " + std::to_string(*grace) + "s");
  } else {
    // Not negative here, as elapsed is at most the limit. With 7325 s left the line reads 2h 2m
    // 5s: 7325 / 3600 = 2, the rest 125 / 60 = 2, and 7325 % 60 = 5.
    const auto r = *grace - elapsed;
    consoleLine("✅ Grace period valid (cached): " + std::to_string(r / 3600) + "h " + std::to_string(r % 3600 / 60) +
                "m " + std::to_string(r % 60) + "s remaining");
  }
  co_return exhausted;
}

QCoro::Task<Json> CheckGracePeriodUseCase::diagnostics() {
  std::string error;
  try {
    // Built inside the try, so a failure halfway drops the entries filled so far.
    Json d = Json::object();
    d["access_token_valid"] = valueOrThrow(co_await store_->isAccessTokenValid());
    const auto lastRefresh = valueOrThrow(co_await store_->getLastRefreshTime());
    d["last_refresh_time"] = lastRefresh ? Json(lastRefresh->toIso8601()) : Json(nullptr);
    const auto remaining = co_await config_->graceRemaining();
    d["grace_period_remaining"] =
        remaining ? Json(std::chrono::duration_cast<std::chrono::seconds>(*remaining).count()) : Json(nullptr);
    const ServerConfig cached = co_await config_->cachedConfig();
    d["grace_period_seconds"] = cached.gracePeriodSeconds;
    d["server_time_offset_ms"] = cached.serverTimeOffsetMs;
    d["is_config_cached"] = cached.isCached;
    co_return d;
  } catch (const std::exception& e) {
    error = errorTextForm(e);
  }
  consoleLine("⚠️ getDiagnostics failed: " + error);
  Json d = Json::object();
  // Gives the failed answer the same keys as a successful one, so log lines keep their shape.
  for (const char* key : {"access_token_valid", "last_refresh_time", "grace_period_remaining", "grace_period_seconds",
                          "server_time_offset_ms"}) {
    d[key] = nullptr;
  }
  d["is_config_cached"] = false;
  d["diagnostics_error"] = error;
  co_return d;
}

}  // namespace tenvora
