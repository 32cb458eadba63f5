#pragma once
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/SyncRun.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"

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

// Every `method` request under `path` answered 503 until the faults are cleared: a sync whose writes all fail.
inline local::FaultRule unavailable(std::string path, std::string method) {
  local::FaultRule rule;
  rule.pathPrefix = std::move(path);
  rule.method = std::move(method);
  rule.action = local::FaultRule::Action::respond;
  rule.status = 503;
  rule.body = R"({"code":"","message":"Service Unavailable","details":null,"hint":null})";
  rule.remaining = 1000;
  return rule;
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

// One random schedule over a few records: edits (each gives a record a new name, kept in `expected`), syncs, and
// refreshes during whose downloads up to two edits or syncs run. `refresh` gets the hook to run at each download.
struct Schedule {
  std::vector<std::string> records;
  std::function<QCoro::Task<>(std::string id, std::string name)> edit;
  std::function<QCoro::Task<>()> sync;
  std::function<void(std::function<QCoro::Task<>()> atDownload)> refresh;
  std::map<std::string, std::string> expected;

  void run(unsigned seed, int steps) {
    std::mt19937 random(seed);
    int edits = 0;
    auto editOne = [&]() -> QCoro::Task<> {
      const std::string id = records[random() % records.size()];
      expected[id] = "Name" + std::to_string(++edits);
      co_await edit(id, expected[id]);
    };
    auto atDownload = [&]() -> QCoro::Task<> {
      for (unsigned n = random() % 3; n > 0; --n) {
        if (random() % 2) co_await editOne();
        else co_await sync();
      }
    };
    for (int step = 0; step < steps; ++step) {
      switch (random() % 3) {
        case 0: runTask(editOne()); break;
        case 1: runTask(sync()); break;
        default: refresh(atDownload);
      }
    }
  }
};

}  // namespace tenvora::test
