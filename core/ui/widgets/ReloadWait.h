#pragma once
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

#include "core/foundation/Broadcast.h"

namespace tenvora {

// The end of a reload that answers through a state holder. It listens from its making, so an answer
// arriving before anyone waits is not missed; `untilAnswered` ends at the first answer or when the
// wait's scope (its parent) goes, so a page closed mid-reload leaves no wait behind.
// What a waiting coroutine holds: released by its wait's answer or end (a wait being destroyed cannot
// deliver a queued signal of its own).
class ReloadLatch final : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void released();
};

class ReloadWait final : public QObject {
  Q_OBJECT
 public:
  // Subscribes the given callback to the holder's answers (the callback may be called for any state
  // that ends the reload).
  using Listen = std::function<Subscription(std::function<void()> answered)>;

  ReloadWait(QObject* scope, const Listen& listen);
  ~ReloadWait() override;
  bool answered() const { return answered_; }

  // Waits for the answer (or the scope's end), then deletes the wait.
  static QCoro::Task<> untilAnswered(QPointer<ReloadWait> wait);

 private:
  void answer();
  Subscription subscription_;
  QPointer<ReloadLatch> latch_;
  bool answered_ = false;
  bool ending_ = false;
};

}  // namespace tenvora
