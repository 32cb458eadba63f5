/*
 * Runs queued ledger tasks one at a time, moving on when the ledger answers or the wait runs out.
 * run() starts the chain, next() takes the task at the front, and answered() ends the wait and
 * queues another next(). A non-null timer_ marks an open wait, so a second answer to the same task
 * is ignored.
 */
#include "features/payments/presentation/ledger/LedgerTaskQueue.h"

#include <exception>

#include "core/foundation/AppLog.h"
#include "core/ui/motion/PausableTimer.h"

namespace tenvora {

LedgerTaskQueue::LedgerTaskQueue(std::shared_ptr<LedgerBloc> ledger, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), ledger_(std::move(ledger)), clock_(std::move(clock)) {}

LedgerTaskQueue::~LedgerTaskQueue() = default;

void LedgerTaskQueue::run() {
  if (running_ || tasks_.empty()) return;
  running_ = true;
  next();
}

void LedgerTaskQueue::next() {
  if (tasks_.empty()) {
    finish();
    return;
  }
  Task task = std::move(tasks_.front());
  tasks_.pop_front();
  // Listening and the timer both start before the task, so an answer sent while the task is still
  // running counts.
  answer_ = ledger_->listen([this](const LedgerState& state) {
    if (std::holds_alternative<LedgerLoaded>(state) || std::holds_alternative<LedgerError>(state)) answered();
  });
  delete timer_;
  timer_ = new PausableTimer(clock_, kAnswerWait, [this] { answered(); }, this);
  timer_->start();
  try {
    task();
  } catch (const std::exception& e) {
    consoleLine(std::string("Ledger Task Queue Error: ") + e.what());
    finish();
  } catch (...) {
    consoleLine("Ledger Task Queue Error: unknown error");
    finish();
  }
}

void LedgerTaskQueue::answered() {
  if (!timer_) return;
  answer_.reset();
  timer_->stop();
  timer_->deleteLater();
  timer_ = nullptr;
  // The next task starts from the event loop, never inside the ledger's delivery.
  QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
}

void LedgerTaskQueue::finish() {
  answer_.reset();
  // A task that throws can get here with its wait still open; an empty queue gets here with timer_
  // already null.
  if (timer_) {
    timer_->stop();
    timer_->deleteLater();
    timer_ = nullptr;
  }
  // Cleared before the signal, so a directly connected slot can call run() again.
  running_ = false;
  Q_EMIT finished();
}

}  // namespace tenvora
