#pragma once
#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace tenvora {

class RefreshIndicator;

// Pull-to-refresh for desktop input: on a watched widget, a drag down past kPullDistance that starts while
// the list is at its top, the wheel turned up three notches at the top, or refresh() (F5) runs the action.
// The host shows a RefreshIndicator: an arrow following the drag, then a spinner until the action's task
// ends, at most kRefreshBound. One refresh at a time: a pull while one runs does nothing. Watching only
// the widgets that receive these events first (not their parents) keeps one gesture one pull.
class PullToRefresh final : public QObject {
 public:
  static constexpr int kPullDistance = 80;
  static constexpr int kWheelPull = 3 * 120;
  static constexpr std::chrono::seconds kRefreshBound{20};

  using Action = std::function<QCoro::Task<>()>;

  // The host is the pulled area: the indicator hangs from its top edge; it owns this object.
  PullToRefresh(std::function<bool()> atTop, Action action, QWidget* host);
  void watch(QWidget* widget);
  // Asked before a refresh starts (a warning to confirm); false: none. The indicator spins only once it is
  // answered yes, and a gesture meanwhile asks again, as the question itself guards against doubles.
  void setAsk(std::function<QCoro::Task<bool>()> ask) { ask_ = std::move(ask); }

  // Runs the action as a pull does; false while one runs (or without an action).
  bool refresh();
  // F5 runs refresh() while `page` shows and `enabled` (when given) holds, wherever in the window the focus
  // is; a modal route over the page keeps the key.
  void refreshOnKey(QWidget* page, std::function<bool()> enabled = {});
  bool refreshing() const { return refreshing_; }
  RefreshIndicator* indicator() const { return indicator_; }
  // The bound's timer and its handler (tests fire it through the handler).
  QTimer& boundTimer() { return bound_; }
  void onBoundElapsed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void start();
  void finish(int generation);

  std::function<bool()> atTop_;
  Action action_;
  std::function<QCoro::Task<bool>()> ask_;
  RefreshIndicator* indicator_ = nullptr;
  QTimer bound_;
  QPointF pressAt_;
  bool pressedAtTop_ = false;
  bool refreshing_ = false;
  int generation_ = 0;
  int wheel_ = 0;
};

}  // namespace tenvora
