#pragma once
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Clock.h"
#include "features/lease/presentation/LedgerBloc.h"

namespace tenvora {

class PausableTimer;

// Ledger refreshes run one at a time: each task, then the ledger's next answer (loaded or failed), waited for
// at most kAnswerWait on the injected clock. Tasks added during a run join it. A task that throws ends the
// run; the rest stay queued for the next one.
class LedgerTaskQueue : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kAnswerWait{10000};
  using Task = std::function<void()>;

  LedgerTaskQueue(std::shared_ptr<LedgerBloc> ledger, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
  ~LedgerTaskQueue() override;

  void append(Task task) { tasks_.push_back(std::move(task)); }
  void run();
  bool running() const { return running_; }
  std::size_t pending() const { return tasks_.size(); }
  // The wait of the task in flight; null between tasks.
  PausableTimer* answerTimer() const { return timer_; }

 Q_SIGNALS:
  void finished();

 private:
  void next();
  void answered();
  void finish();

  std::shared_ptr<LedgerBloc> ledger_;
  std::shared_ptr<Clock> clock_;
  std::deque<Task> tasks_;
  bool running_ = false;
  PausableTimer* timer_ = nullptr;
  Subscription answer_;
};

}  // namespace tenvora
