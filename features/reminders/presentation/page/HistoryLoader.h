#pragma once
#include <QFuture>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/foundation/Clock.h"
#include "features/reminders/domain/HistoryRows.h"

namespace tenvora {

class PausableTimer;

inline constexpr std::chrono::milliseconds kHistoryPause{350};
inline constexpr std::chrono::milliseconds kHistoryLimit{10000};

// Loads one period's history rows on a worker: the rows arrive no sooner than the pause and are dropped after
// the limit. A newer load replaces an older one, whose late result is dropped.
class HistoryLoader : public QObject {
  Q_OBJECT
 public:
  using Runner = std::function<QFuture<std::vector<HistoryRow>>(HistoryRequest)>;
  struct Options {
    QString errorPrefix;  // "Monthly History Load Error: "
    std::shared_ptr<Clock> clock{};
    Runner runner{};  // unset: computeHistoryRows on the thread pool
  };

  explicit HistoryLoader(Options options, QObject* parent = nullptr);
  ~HistoryLoader() override;

  // `onRows` gets the rows of this load only; `onSettled` runs once the load ends either way.
  void start(HistoryRequest request, std::function<void(std::vector<HistoryRow>)> onRows,
             std::function<void()> onSettled);
  // Drops the running load: nothing of it arrives.
  void cancel();
  bool loading() const { return static_cast<bool>(current_); }
  // Fires the pause and the limit when the clock says they are due.
  void poll();

 private:
  struct Load;
  void tryFinish(const std::shared_ptr<Load>& load);
  void settle(const std::shared_ptr<Load>& load);

  Options o_;
  std::shared_ptr<Load> current_;
};

}  // namespace tenvora
