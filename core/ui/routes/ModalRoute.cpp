#include "core/ui/routes/ModalRoute.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <QList>

#include <algorithm>
#include <coroutine>
#include <utility>

#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr qreal kBarrierOpacity = 0.54;
constexpr int kBlurDownscale = 8;  // a cheap blur: shrink and smooth back up

QList<QPointer<ModalRoute>>& openRoutes() {
  static QList<QPointer<ModalRoute>> routes;
  return routes;
}

QImage blurred(const QImage& image) {
  if (image.isNull()) return image;
  const QImage small = image.scaled(std::max(1, image.width() / kBlurDownscale),
                                    std::max(1, image.height() / kBlurDownscale), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
  return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

ModalRoute::ModalRoute(QWidget* window, QWidget* content, Options options)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint), window_(window), content_(content), options_(options) {
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  content_->setParent(this);
  if (window_) {
    if (options_.blurBackdrop) backdrop_ = blurred(window_->grab().toImage());
    setGeometry(QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size()));
  }
  openRoutes().append(this);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

ModalRoute::~ModalRoute() {
  openRoutes().removeAll(this);
  finish({}, false);
}

ModalRoute* ModalRoute::topmost() {
  auto& routes = openRoutes();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it)
    if (*it && !(*it)->isClosed()) return *it;
  return nullptr;
}

void ModalRoute::closeWith(const QVariant& result) {
  if (closed_) return;
  finish(result, result.isValid());
  done(result.isValid() ? QDialog::Accepted : QDialog::Rejected);
}

void ModalRoute::finish(const QVariant& result, bool hasResult) {
  if (closed_) return;
  closed_ = true;
  openRoutes().removeAll(this);
  Q_EMIT routeClosed(result, hasResult);
}

void ModalRoute::reject() { closeWith({}); }

QRect ModalRoute::contentRect() const {
  const QSize area = size();
  if (options_.placement == Placement::start) {
    // A side drawer: full height at the leading edge, as wide as it asks (at most the window).
    int width = options_.maxContentWidth > 0 ? options_.maxContentWidth
                                             : std::max(content_->sizeHint().width(), content_->minimumWidth());
    width = std::clamp(width, 0, area.width());
    const int x = layoutDirection() == Qt::RightToLeft ? area.width() - width : 0;
    return {x, 0, width, area.height()};
  }
  int width = area.width() - 2 * options_.edgeInset;
  if (options_.maxContentWidth > 0) width = std::min(width, options_.maxContentWidth);
  width = std::max(width, 0);
  int height = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
  height = std::min(height, area.height() - 2 * options_.edgeInset);
  const int x = (area.width() - width) / 2;
  const int y = options_.placement == Placement::bottom ? area.height() - height + int(dragOffset_)
                                                        : (area.height() - height) / 2;
  return {x, y, width, height};
}

void ModalRoute::layoutContent() { content_->setGeometry(contentRect()); }

void ModalRoute::resizeEvent(QResizeEvent*) { layoutContent(); }

void ModalRoute::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!backdrop_.isNull()) p.drawImage(rect(), backdrop_);
  p.fillRect(rect(), options_.barrierColor.value_or(withOpacity(Qt::black, kBarrierOpacity)));
}

void ModalRoute::mousePressEvent(QMouseEvent* e) {
  pressedOutside_ = e->button() == Qt::LeftButton && !contentRect().contains(e->position().toPoint());
}

void ModalRoute::mouseReleaseEvent(QMouseEvent* e) {
  const bool outside = pressedOutside_ && !contentRect().contains(e->position().toPoint());
  pressedOutside_ = false;
  if (outside && options_.dismissible) closeWith({});
}

void ModalRoute::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    if (options_.dismissible) closeWith({});
    return;
  }
  QDialog::keyPressEvent(e);
}

void ModalRoute::setDragHandle(QWidget* handle) {
  if (dragHandle_) dragHandle_->removeEventFilter(this);
  dragHandle_ = handle;
  if (handle) handle->installEventFilter(this);
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* event) {
  if (watched != dragHandle_) return QDialog::eventFilter(watched, event);
  // Only mouse events are QMouseEvents: casting any other event is undefined behaviour.
  const bool isMouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
  if (!isMouse) return QDialog::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) {
        draggingHandle_ = true;
        dragStart_ = mouse->globalPosition();
      }
      break;
    case QEvent::MouseMove:
      if (draggingHandle_) {
        dragOffset_ = std::max<qreal>(0, mouse->globalPosition().y() - dragStart_.y());
        layoutContent();
      }
      break;
    case QEvent::MouseButtonRelease:
      if (draggingHandle_) {
        draggingHandle_ = false;
        // Dragged down past half its height: the sheet closes; otherwise it springs back.
        if (dragOffset_ > content_->height() / 2.0) {
          closeWith({});
        } else {
          dragOffset_ = 0;
          layoutContent();
        }
      }
      break;
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

namespace {
// Resumes the awaiting coroutine after the route has closed, from a zero timer of its own. Awaiting the route's own
// signal queues the resume to the route, and a route destroyed open (its window gone) would drop that call and
// leave its caller waiting for good.
class RouteClosed {
 public:
  explicit RouteClosed(ModalRoute* route) {
    relay_.setSingleShot(true);
    QObject::connect(route, &ModalRoute::routeClosed, &relay_, [this](const QVariant& value, bool hasResult) {
      if (hasResult) result_ = value;
      relay_.start(0);
    });
    QObject::connect(&relay_, &QTimer::timeout, [this] {
      if (waiting_) std::exchange(waiting_, {}).resume();
    });
  }
  // A small awaiter: g++ 12 copies an awaited lvalue, and this object must stay where its connections point.
  struct Wait {
    RouteClosed* self;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { self->waiting_ = waiting; }
    std::optional<QVariant> await_resume() { return std::move(self->result_); }
  };
  Wait wait() { return {this}; }

 private:
  QTimer relay_;
  std::optional<QVariant> result_;
  std::coroutine_handle<> waiting_;
};
}  // namespace

QCoro::Task<std::optional<QVariant>> runRoute(ModalRoute* route) {
  QPointer<ModalRoute> guard(route);
  RouteClosed closed(route);
  route->open();
  route->layoutContent();
  std::optional<QVariant> result = co_await closed.wait();
  if (guard) guard->deleteLater();
  co_return result;
}

void closeTopRoute(QWidget* context, const QVariant& result) {
  (void)context;  // one route stack per process: the topmost route is the one to close
  if (ModalRoute* route = ModalRoute::topmost()) route->closeWith(result);
}

}  // namespace tenvora
