/*
 * Fetches the server's time and grace period, caches them through the local store and answers
 * questions about the offline grace period. A fetch corrects the server time for network delay and
 * saves the grace period and clock offset; if it fails, the cached figures are used. The last
 * refresh time is only read here: it is written by the sign-in and refresh code.
 */
#include "features/auth/data/SessionConfigService.h"

#include "core/foundation/AppLog.h"
#include "features/auth/data/AuthErrors.h"

namespace tenvora {
namespace {

std::string displayText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

SessionConfigService::SessionConfigService(std::shared_ptr<AuthBackend> backend,
                                           std::shared_ptr<AuthLocalDataSource> store, std::shared_ptr<Clock> clock)
    : backend_(std::move(backend)), store_(std::move(store)), clock_(std::move(clock)) {}

// Checks the whole reply before saving anything, so a malformed answer leaves the cached values as
// they were.
QCoro::Task<ServerConfig> SessionConfigService::fetchServerConfig() {
  const DateTime t0 = clock_->nowUtc();
  const Json reply = co_await backend_->fetchRefreshConfig();
  const DateTime t1 = clock_->nowUtc();

  if (!reply.is_object()) throw PlainError("get_refresh_config did not answer an object");
  const auto serverNowIt = reply.find("server_now");
  const auto parsed = serverNowIt != reply.end() && serverNowIt->is_string()
                          ? DateTime::parse(serverNowIt->get<std::string>())
                          : std::nullopt;
  if (!parsed) throw PlainError("get_refresh_config answered no valid \"server_now\"");
  const auto graceIt = reply.find("grace_period_seconds");
  if (graceIt == reply.end() || !graceIt->is_number_integer()) {
    throw PlainError("get_refresh_config answered no integer \"grace_period_seconds\"");
  }

  ServerConfig config;
  // Half the round trip is added, taking the reply to have spent that long on its way. With t0 at
  // 0 ms, t1 at 400 ms and a server_now of 5200 ms, serverNow is 5400 ms and the offset below 5000
  // ms.
  config.serverNow = parsed->toUtc().add(t1.difference(t0) / 2);
  config.gracePeriodSeconds = graceIt->get<std::int64_t>();
  if (const auto d = reply.find("grace_period_display"); d != reply.end() && d->is_object()) config.gracePeriodDisplay = *d;
  // Microseconds divided down to milliseconds; positive when the server's clock is ahead of the
  // device.
  config.serverTimeOffsetMs = config.serverNow.difference(t1).count() / 1000;

  valueOrThrow(co_await store_->saveGracePeriodSeconds(config.gracePeriodSeconds));
  valueOrThrow(co_await store_->saveServerTimeOffsetMs(config.serverTimeOffsetMs));
  consoleLine("✅ Config cached");
  const std::string offset = std::to_string(config.serverTimeOffsetMs) + "ms";
  if (config.gracePeriodDisplay) {
    const Json& d = *config.gracePeriodDisplay;
    consoleLine("✅ Config fetched: grace=" + displayText(d.value("value", Json())) + " " +
                displayText(d.value("unit", Json())) + " (" + std::to_string(config.gracePeriodSeconds) +
                " seconds), offset=" + offset);
  } else {
    consoleLine("✅ Config fetched: grace=" + std::to_string(config.gracePeriodSeconds) + " seconds, offset=" + offset);
  }
  co_return config;
}

// A failure to save a fetched config also ends in the fallback. Errors from reading the cache are
// not caught.
QCoro::Task<ServerConfig> SessionConfigService::configWithCacheFallback() {
  std::string error;
  try {
    co_return co_await fetchServerConfig();
  } catch (const std::exception& e) {
    error = errorTextForm(e);
  }
  consoleLine("⚠️ Failed to fetch config from server: " + error);
  consoleLine("📦 Using cached config");
  co_return co_await cachedConfig();
}

// Carries no display text, and isCached lets callers tell it from a fresh answer.
QCoro::Task<ServerConfig> SessionConfigService::cachedConfig() {
  const auto grace = valueOrThrow(co_await store_->getGracePeriodSeconds());
  const auto offset = valueOrThrow(co_await store_->getServerTimeOffsetMs());
  const auto serverNow = valueOrThrow(co_await store_->getServerNow());
  ServerConfig config;
  config.serverNow = serverNow;
  config.gracePeriodSeconds = grace.value_or(kDefaultGracePeriodSeconds);
  config.serverTimeOffsetMs = offset;
  config.isCached = true;
  co_return config;
}

// None means that no refresh was ever recorded, which differs from zero, meaning the time is used
// up.
QCoro::Task<std::optional<std::chrono::microseconds>> SessionConfigService::graceRemaining() {
  const auto lastRefresh = valueOrThrow(co_await store_->getLastRefreshTime());
  if (!lastRefresh) co_return std::nullopt;
  const ServerConfig config = co_await configWithCacheFallback();
  const auto elapsed = config.serverNow.difference(*lastRefresh);
  // With a grace period of 3600 s and 3000 s elapsed, 600 s remain; after 4000 s the result is
  // -400 s and is raised to zero.
  const auto remaining = std::chrono::microseconds(config.gracePeriodSeconds * 1'000'000) - elapsed;
  co_return remaining.count() < 0 ? std::chrono::microseconds(0) : remaining;
}

// Relies on graceRemaining stopping at zero. Without a recorded refresh the answer is false, not
// expired.
QCoro::Task<bool> SessionConfigService::isGraceExpired() {
  const auto remaining = co_await graceRemaining();
  co_return remaining && remaining->count() == 0;
}

// Measures age on the device's clock without asking the server; no recorded refresh counts as
// stale.
QCoro::Task<bool> SessionConfigService::isCacheStale() {
  const auto lastRefresh = valueOrThrow(co_await store_->getLastRefreshTime());
  if (!lastRefresh) co_return true;
  const auto age = clock_->nowUtc().difference(*lastRefresh);
  // An age of exactly kCacheFreshFor is still fresh.
  const bool stale = age > std::chrono::microseconds(kCacheFreshFor);
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(age).count();
  consoleLine(stale ? "⚠️ Cache is " + std::to_string(minutes) + "m old - stale"
                    : "✅ Cache is " + std::to_string(minutes) + "m old - fresh");
  co_return stale;
}

}  // namespace tenvora
