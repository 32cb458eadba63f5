#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/foundation/Clock.h"
#include "core/foundation/Json.h"
#include "features/auth/data/AuthBackend.h"
#include "features/auth/data/AuthLocalDataSource.h"

namespace tenvora {

struct ServerConfig {
  DateTime serverNow;  // UTC
  std::int64_t gracePeriodSeconds = 0;
  std::optional<Json> gracePeriodDisplay;  // {"value", "unit"}; fetched form only
  std::int64_t serverTimeOffsetMs = 0;     // server time minus device time
  bool isCached = false;
};

// The server's clock and the offline grace period, fetched from the backend and kept in the
// session store. Operations throw: StorageError when the store fails, and fetchServerConfig any
// backend error.
class SessionConfigService {
 public:
  static constexpr std::int64_t kDefaultGracePeriodSeconds = 604'800;  // 7 days
  static constexpr std::chrono::hours kCacheFreshFor{1};

  SessionConfigService(std::shared_ptr<AuthBackend> backend, std::shared_ptr<AuthLocalDataSource> store,
                       std::shared_ptr<Clock> clock);

  // Half the round trip is added to the server's time. Stores the grace period and the offset;
  // the refresh time moves only with a token (sign-in, refresh), never with this fetch.
  QCoro::Task<ServerConfig> fetchServerConfig();
  QCoro::Task<ServerConfig> configWithCacheFallback();
  QCoro::Task<ServerConfig> cachedConfig();
  // None when no refresh time is stored; never negative.
  QCoro::Task<std::optional<std::chrono::microseconds>> graceRemaining();
  QCoro::Task<bool> isGraceExpired();
  QCoro::Task<bool> isCacheStale();

 private:
  std::shared_ptr<AuthBackend> backend_;
  std::shared_ptr<AuthLocalDataSource> store_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tenvora
