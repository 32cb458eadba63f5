#pragma once
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/SyncRun.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

// One backup of `data`'s queue to the stand-in as `client`'s account; its pauses move the fake clock.
inline QCoro::Task<SyncResult> syncToStandIn(std::shared_ptr<DataRepository> data,
                                             std::shared_ptr<BackendClient> client, std::shared_ptr<FakeClock> clock) {
  SyncRunConfig config;
  config.repository = std::move(data);
  config.remote = std::make_shared<BackendSyncRemote>(std::move(client));
  config.clock = clock;
  config.pause = [clock](std::chrono::milliseconds wait) -> QCoro::Task<> {
    clock->advance(wait);
    co_return;
  };
  config.jitter = [] { return 0; };
  SyncRun run(config);
  co_return co_await run.sync({});
}

// The seeds of a randomized schedule test: the fixed list, or 1..N with TENVORA_SCHEDULE_SEEDS=N.
inline std::vector<unsigned> scheduleSeeds(std::vector<unsigned> fixed) {
  if (const char* n = std::getenv("TENVORA_SCHEDULE_SEEDS")) {
    const long count = std::strtol(n, nullptr, 10);
    if (count > 0) {
      std::vector<unsigned> seeds;
      for (long i = 1; i <= count; ++i) seeds.push_back(static_cast<unsigned>(i));
      return seeds;
    }
  }
  return fixed;
}

}  // namespace tenvora::test
