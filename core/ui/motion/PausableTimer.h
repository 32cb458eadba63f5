#pragma once
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "core/foundation/Clock.h"

namespace tenvora {

// A one-shot timer whose countdown can be paused and resumed. Elapsed time is read from the
// clock; the Qt timer only wakes it, so tests move a fake clock and call poll().
class PausableTimer : public QObject {
  Q_OBJECT
 public:
  PausableTimer(std::shared_ptr<Clock> clock, std::chrono::milliseconds interval, std::function<void()> onExpired,
                QObject* parent = nullptr);

  void start();
  void pause();
  void resume();
  void stop();
  bool isRunning() const { return running_; }
  bool isPaused() const { return paused_; }
  std::chrono::milliseconds remaining() const;
  // Fires the handler when the clock says the time is up; otherwise waits for the rest.
  void poll();

 private:
  void arm();
  std::shared_ptr<Clock> clock_;
  std::chrono::milliseconds remaining_;
  DateTime runningSince_;
  bool running_ = false;
  bool paused_ = false;
  std::function<void()> onExpired_;
  QTimer wake_;
};

}  // namespace tenvora
