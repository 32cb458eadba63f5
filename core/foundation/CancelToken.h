#pragma once
#include <QObject>

namespace tenvora {

// Lets the owner of a running task (a request, a download) end it early, as a page that goes does: the task
// ends as cancelled. Cancelling twice, or after the end, does nothing.
class CancelToken : public QObject {
  Q_OBJECT
 public:
  void cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    Q_EMIT cancelRequested();
  }
  bool isCancelled() const { return cancelled_; }

 Q_SIGNALS:
  void cancelRequested();

 private:
  bool cancelled_ = false;
};

}  // namespace tenvora
