#include "core/ui/widgets/PullToRefresh.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace tenvora {

PullToRefresh::PullToRefresh(std::function<bool()> atTop, std::function<void()> onPull, QObject* parent)
    : QObject(parent), atTop_(std::move(atTop)), onPull_(std::move(onPull)) {}

void PullToRefresh::watch(QWidget* widget) {
  if (widget) widget->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::Wheel)
    return QObject::eventFilter(watched, event);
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
      if (pulled && onPull_) onPull_();
      break;
    }
    case QEvent::Wheel: {
      const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
      wheel_ = top && dy > 0 ? wheel_ + dy : 0;
      if (wheel_ >= kWheelPull) {
        wheel_ = 0;
        if (onPull_) onPull_();
      }
      break;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tenvora
