#include "core/ui/widgets/PullToRefresh.h"

#include <QMouseEvent>
#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

#include "core/foundation/AppLog.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/widgets/RefreshIndicator.h"

namespace tenvora {

PullToRefresh::PullToRefresh(std::function<bool()> atTop, Action action, QWidget* host)
    : QObject(host), atTop_(std::move(atTop)), action_(std::move(action)), indicator_(new RefreshIndicator(host)) {
  bound_.setSingleShot(true);
  bound_.setInterval(kRefreshBound);
  connect(&bound_, &QTimer::timeout, this, [this] { onBoundElapsed(); });
}

void PullToRefresh::watch(QWidget* widget) {
  if (widget) widget->installEventFilter(this);
}

bool PullToRefresh::refresh() {
  if (refreshing_ || !action_) return false;
  if (ask_) {
    QCoro::connect(ask_(), this, [this](bool go) {
      if (go && !refreshing_) start();
    });
    return true;
  }
  start();
  return true;
}

void PullToRefresh::refreshOnKey(QWidget* page, std::function<bool()> enabled) {
  // A window shortcut of the page: Qt takes it only while the page is visible, which a hidden tab or a
  // covered route is not.
  auto* key = new QShortcut(QKeySequence(Qt::Key_F5), page);
  key->setContext(Qt::WindowShortcut);
  connect(key, &QShortcut::activated, this, [this, enabled = std::move(enabled)] {
    if (!ModalRoute::topmost() && (!enabled || enabled())) refresh();
  });
}

void PullToRefresh::start() {
  refreshing_ = true;
  const int generation = ++generation_;
  indicator_->setRefreshing(true);
  bound_.start();
  QCoro::connect(action_(), this, [this, generation] { finish(generation); });
}

void PullToRefresh::onBoundElapsed() {
  if (!refreshing_) return;
  appLog("Pull-to-refresh ended by its bound: the reload did not answer.", LogLevel::info);
  finish(generation_);
}

// A late end of a refresh the bound already ended changes nothing.
void PullToRefresh::finish(int generation) {
  if (generation != generation_ || !refreshing_) return;
  refreshing_ = false;
  bound_.stop();
  indicator_->setRefreshing(false);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::Wheel)
    return QObject::eventFilter(watched, event);
  if (type == QEvent::MouseMove) {
    // Only a drag that began at the top moves the indicator; asked nothing otherwise.
    const auto* e = static_cast<QMouseEvent*>(event);
    if (pressedAtTop_ && !refreshing_ && (e->buttons() & Qt::LeftButton)) {
      const QPointF d = e->globalPosition() - pressAt_;
      indicator_->setPull(d.y() > 0 && std::abs(d.y()) > std::abs(d.x()) ? d.y() / kPullDistance : 0);
    }
    return QObject::eventFilter(watched, event);
  }
  // Asked only for input: other events reach the filter while the watched widget and its page are
  // being destroyed, when the page's question would touch a half-destroyed object.
  const bool top = !atTop_ || atTop_();
  switch (type) {
    case QEvent::MouseButtonPress: {
      const auto* e = static_cast<QMouseEvent*>(event);
      pressedAtTop_ = e->button() == Qt::LeftButton && top;
      pressAt_ = e->globalPosition();
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* e = static_cast<QMouseEvent*>(event);
      const QPointF d = e->globalPosition() - pressAt_;
      const bool pulled = pressedAtTop_ && top && d.y() > kPullDistance && std::abs(d.y()) > std::abs(d.x());
      pressedAtTop_ = false;
      if (!refreshing_) indicator_->setPull(0);
      if (pulled) refresh();
      break;
    }
    case QEvent::Wheel: {
      const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
      wheel_ = top && dy > 0 ? wheel_ + dy : 0;
      if (wheel_ >= kWheelPull) {
        wheel_ = 0;
        refresh();
      }
      break;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tenvora
