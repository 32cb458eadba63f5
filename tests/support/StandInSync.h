#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/backend/BackendClient.h"
#include "core/data/queue/QueuedRecords.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/repository/RefreshWindow.h"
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

// A backup whose writes all fail when `fails` (503 from the stand-in until it is over); its result is not asked.
inline QCoro::Task<> syncFailingOrNot(std::shared_ptr<DataRepository> data, std::shared_ptr<BackendClient> client,
                                      std::shared_ptr<FakeClock> clock, local::LocalBackend& backend, bool fails) {
  if (fails)
    for (const char* method : {"POST", "DELETE", "PATCH"}) backend.addFault(unavailable("/rest/v1/", method));
  co_await syncToStandIn(std::move(data), std::move(client), std::move(clock));
  backend.clearFaults();
}

// The invariants of one record after a step, empty when they hold: its local row carries the user's last edit
// (`held`: its local name, none without a row; `expected`: none when deleted here), and an edit the backend
// lacks (`sent`: its backend name, none without a row) is queued.
inline std::string recordViolation(const std::string& what, const std::optional<std::string>& expected,
                                   const std::optional<std::string>& held, const std::optional<std::string>& sent,
                                   bool queued) {
  if (!expected) {
    if (held) return what + ", deleted here, is back";
    if (sent && !queued) return "the delete of " + what + " is neither sent nor queued";
    return {};
  }
  if (!held) return what + " is gone here";
  if (*held != *expected) return what + " reads \"" + *held + "\", older than the edit \"" + *expected + "\"";
  if (sent != expected && !queued) return "the edit \"" + *expected + "\" of " + what + " is neither sent nor queued";
  return {};
}

// Whether the queue holds a request that writes the record (its key filter or a row of its body).
inline bool queueWrites(DataRepository& data, const std::string& table, const std::string& id) {
  for (const auto& row : data.queue().queueRows())
    for (const auto& [t, key] : recordsOfQueuedRequest(row.url, row.body).written)
      if (t == table && key == id) return true;
  return false;
}

// A step-checked random schedule over a few records of one repository, against the stand-in: edits (each
// gives a record a new name), creates, deletes, syncs (some failing) and refreshes, during whose downloads up to
// two of those run, or a sign-out or an account switch (undone by `restore` once the refresh is over). After
// every step `check` names the invariant broken, if any; the first one is kept with its step.
struct Schedule {
  // Record id to the name the user last gave it; none: deleted here.
  std::map<std::string, std::optional<std::string>> expected;
  std::function<QCoro::Task<>(std::string id, std::string name)> edit;
  std::function<QCoro::Task<std::optional<std::string>>(std::string name)> create;  // the new id
  std::function<QCoro::Task<>(std::string id)> remove;
  std::function<QCoro::Task<>(bool fails)> sync;
  std::function<void(std::function<QCoro::Task<>()> atDownload)> refresh;
  std::function<void()> signOut, switchAccount, restore;
  std::function<std::string()> check;
  std::string violation;  // "step n (what): the invariant", empty while all hold

  void run(unsigned seed, int steps) {
    std::mt19937 random(seed);
    int names = 0, step = 0;
    bool away = false;  // signed out or switched during the refresh under way
    auto verify = [&](const std::string& what) {
      ++step;
      if (!violation.empty()) return;
      if (auto broken = check(); !broken.empty())
        violation = "step " + std::to_string(step) + " (" + what + "): " + broken;
    };
    auto live = [&] {
      std::vector<std::string> ids;
      for (const auto& [id, name] : expected)
        if (name) ids.push_back(id);
      return ids;
    };
    // One change of the user or the sync; false when it signed the user out (nothing more until restored).
    auto change = [&](bool inRefresh) -> QCoro::Task<bool> {
      if (!violation.empty()) co_return false;  // what follows a broken invariant tells nothing more
      const auto ids = live();
      switch (random() % (inRefresh ? 7 : 5)) {
        case 0:
        case 1: {
          if (ids.empty()) break;
          const std::string id = ids[random() % ids.size()];
          expected[id] = "Name" + std::to_string(++names);
          co_await edit(id, *expected[id]);
          verify("edit " + id);
          break;
        }
        case 2: {
          const std::string name = "Name" + std::to_string(++names);
          if (const auto id = co_await create(name)) expected[*id] = name;
          verify("create");
          break;
        }
        case 3: {
          if (ids.size() < 2) break;
          const std::string id = ids[random() % ids.size()];
          expected[id] = std::nullopt;
          co_await remove(id);
          verify("delete " + id);
          break;
        }
        case 4: {
          const bool fails = random() % 3 == 0;
          co_await sync(fails);
          verify(fails ? "failed sync" : "sync");
          break;
        }
        case 5:
          signOut();
          away = true;
          verify("sign-out");
          co_return false;
        default:
          switchAccount();
          away = true;
          verify("account switch");
          co_return false;
      }
      co_return true;
    };
    auto atDownload = [&]() -> QCoro::Task<> {
      for (unsigned n = away ? 0 : random() % 3; n > 0; --n)
        if (!co_await change(true)) co_return;
    };
    for (int s = 0; s < steps && violation.empty(); ++s) {
      if (random() % 3 == 0) {
        refresh(atDownload);
        restore();
        away = false;
        verify("refresh");
      } else {
        runTask(change(false));
      }
    }
  }
};

// The schedule tests of a repository: `run` gives the first broken invariant of the schedule of a seed. Every
// step of the fixed seeds (or 1..TENVORA_SCHEDULE_SEEDS) holds; with the refresh window switched off, some
// step of one of the first forty breaks.
inline void expectEveryStepHolds(const std::function<std::string(unsigned)>& run) {
  for (const unsigned seed : scheduleSeeds({1, 2, 3, 4})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(run(seed), "");
  }
}
inline void expectAStepBreaksWithoutTheWindow(const std::function<std::string(unsigned)>& run) {
  refreshWindowHooks().protectNothing = true;
  std::string broken;
  for (unsigned seed = 1; seed <= 40 && broken.empty(); ++seed) broken = run(seed);
  refreshWindowHooks().protectNothing = false;
  EXPECT_NE(broken, "");
}

}  // namespace tenvora::test
