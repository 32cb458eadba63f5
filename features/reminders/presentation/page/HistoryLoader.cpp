/*
 * Runs one history computation at a time on a worker and hands its rows back after a minimum
 * pause, unless a time limit passes first. The pause timer and the future watcher each set a flag
 * and call tryFinish, which delivers only once both flags are up. Delivery, failure and timeout
 * all end in settle, while cancel ends a load without calling onSettled. The shared current_
 * decides which load still counts.
 */
#include "features/reminders/presentation/page/HistoryLoader.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include "core/foundation/AppLog.h"
#include "core/ui/motion/PausableTimer.h"

namespace tenvora {

struct HistoryLoader::Load {
  std::function<void(std::vector<HistoryRow>)> onRows;
  std::function<void()> onSettled;
  std::unique_ptr<QFutureWatcher<std::vector<HistoryRow>>> watcher;
  std::unique_ptr<PausableTimer> pause;
  std::unique_ptr<PausableTimer> limit;
  bool paused = false;
  bool computed = false;
  bool done = false;
};

HistoryLoader::HistoryLoader(Options options, QObject* parent) : QObject(parent), o_(std::move(options)) {
  if (!o_.clock) o_.clock = systemClock();
  if (!o_.runner) o_.runner = [](HistoryRequest r) { return QtConcurrent::run(computeHistoryRows, std::move(r)); };
}

HistoryLoader::~HistoryLoader() { cancel(); }

void HistoryLoader::start(HistoryRequest request, std::function<void(std::vector<HistoryRow>)> onRows,
                          std::function<void()> onSettled) {
  cancel();
  auto load = std::make_shared<Load>();
  load->onRows = std::move(onRows);
  load->onSettled = std::move(onSettled);
  current_ = load;
  std::weak_ptr<Load> weak = load;
  // The callbacks hold the load weakly because the load owns its timers: a shared capture would
  // form a cycle and keep it alive.
  load->pause = std::make_unique<PausableTimer>(o_.clock, kHistoryPause, [this, weak] {
    if (auto l = weak.lock()) {
      l->paused = true;
      tryFinish(l);
    }
  });
  load->limit = std::make_unique<PausableTimer>(o_.clock, kHistoryLimit, [this, weak] {
    auto l = weak.lock();
    if (!l || l->done) return;
    consoleLine((o_.errorPrefix + QStringLiteral("timed out after 10 seconds")).toStdString());
    settle(l);
  });
  load->watcher = std::make_unique<QFutureWatcher<std::vector<HistoryRow>>>();
  // Connected before setFuture below, so a future that has already finished still reports.
  connect(load->watcher.get(), &QFutureWatcherBase::finished, this, [this, weak] {
    if (auto l = weak.lock()) {
      l->computed = true;
      tryFinish(l);
    }
  });
  load->pause->start();
  load->limit->start();
  load->watcher->setFuture(o_.runner(std::move(request)));
}

void HistoryLoader::tryFinish(const std::shared_ptr<Load>& load) {
  // Rows computed after 100 ms wait for the pause at 350 ms; rows computed after 900 ms go out at
  // once.
  if (load->done || !load->paused || !load->computed || load != current_) return;
  try {
    // result() rethrows what the worker threw, so a failed computation is logged below and still
    // settles.
    std::vector<HistoryRow> rows = load->watcher->future().result();
    if (load->onRows) load->onRows(std::move(rows));
  } catch (const std::exception& e) {
    consoleLine((o_.errorPrefix + QString::fromUtf8(e.what())).toStdString());
  } catch (...) {
    consoleLine((o_.errorPrefix + QStringLiteral("unknown error")).toStdString());
  }
  settle(load);
}

void HistoryLoader::settle(const std::shared_ptr<Load>& load) {
  load->done = true;
  load->pause->stop();
  load->limit->stop();
  auto settled = std::move(load->onSettled);
  // Cleared before onSettled runs, so loading() is already false there and it may start a new
  // load. A load started from onRows is left in place.
  if (current_ == load) current_.reset();
  // The worker may still run: its watcher goes with the load, its result nowhere.
  if (settled) settled();
}

void HistoryLoader::cancel() {
  if (!current_) return;
  current_->done = true;
  current_->pause->stop();
  current_->limit->stop();
  current_.reset();
}

void HistoryLoader::poll() {
  auto load = current_;
  if (!load) return;
  load->pause->poll();
  // The pause callback may have settled this load or put another in its place.
  if (current_ == load) load->limit->poll();
}

}  // namespace tenvora
