#include "core/ui/routes/ModalRoute.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <QList>

#include <algorithm>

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
    int width = options_.maxContentWidth > 0 ? options_.maxContentWidth : content_->sizeHint().width();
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

QCoro::Task<std::optional<QVariant>> runRoute(ModalRoute* route) {
  QPointer<ModalRoute> guard(route);
  route->open();
  route->layoutContent();
  const auto [result, hasResult] = co_await qCoro(route, &ModalRoute::routeClosed);
  if (guard) guard->deleteLater();
  if (!hasResult) co_return std::nullopt;
  co_return result;
}

void closeTopRoute(QWidget* context, const QVariant& result) {
  (void)context;  // one route stack per process: the topmost route is the one to close
  if (ModalRoute* route = ModalRoute::topmost()) route->closeWith(result);
}

}  // namespace tenvora
