/*
 * Turns a callback answer into something a coroutine can await, through a latch living in the
 * waiting coroutine.
 */
#include "core/ui/widgets/ReloadWait.h"

#include <QCoroSignal>

namespace tenvora {

ReloadWait::ReloadWait(QObject* scope, const Listen& listen) : QObject(scope) {
  QPointer<ReloadWait> self(this);
  if (listen) subscription_ = listen([self] {
    if (self) self->answer();
  });
}

ReloadWait::~ReloadWait() {
  // Set before answer() releases the waiter, which could otherwise call deleteLater() on an object
  // already being destroyed.
  ending_ = true;
  subscription_.reset();
  answer();
}

void ReloadWait::answer() {
  if (answered_) return;
  answered_ = true;
  if (latch_) Q_EMIT latch_->released();
}

QCoro::Task<> ReloadWait::untilAnswered(QPointer<ReloadWait> wait) {
  if (wait && !wait->answered_) {
    ReloadLatch latch;
    wait->latch_ = &latch;
    co_await qCoro(&latch, &ReloadLatch::released);
  }
  if (wait && !wait->ending_) wait->deleteLater();
}

}  // namespace tenvora
