#pragma once
#include <QObject>
#include <QPointF>

#include <functional>

class QWidget;

namespace tenvora {

// Pull-to-refresh for desktop input: on a watched widget, a drag down past kPullDistance that starts while
// the list is at its top, or the wheel turned up three notches at the top, calls onPull once. Watching
// only the widgets that receive these events first (not their parents) keeps one gesture one pull.
class PullToRefresh final : public QObject {
 public:
  static constexpr int kPullDistance = 80;
  static constexpr int kWheelPull = 3 * 120;

  PullToRefresh(std::function<bool()> atTop, std::function<void()> onPull, QObject* parent = nullptr);
  void watch(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool()> atTop_;
  std::function<void()> onPull_;
  QPointF pressAt_;
  bool pressedAtTop_ = false;
  int wheel_ = 0;
};

}  // namespace tenvora
