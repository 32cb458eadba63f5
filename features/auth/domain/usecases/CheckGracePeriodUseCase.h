#pragma once
#include <memory>

#include "core/foundation/Clock.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/data/SessionConfigService.h"

namespace tenvora {

// Whether the offline grace period is exhausted. Every uncertainty keeps the user signed in, so
// the answer is always a value (true: exhausted).
class CheckGracePeriodUseCase {
 public:
  CheckGracePeriodUseCase(std::shared_ptr<AuthLocalDataSource> store, std::shared_ptr<SessionConfigService> config,
                          std::shared_ptr<Clock> clock);

  QCoro::Task<Result<bool>> operator()();
  // For log lines only: "access_token_valid", "last_refresh_time", "grace_period_remaining",
  // "grace_period_seconds", "server_time_offset_ms", "is_config_cached" (+ "diagnostics_error").
  QCoro::Task<Json> diagnostics();

 private:
  QCoro::Task<bool> cachedCalculation();

  std::shared_ptr<AuthLocalDataSource> store_;
  std::shared_ptr<SessionConfigService> config_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tenvora
