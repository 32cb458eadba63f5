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

#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/keyboard/FocusOrder.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "core/ui/routes/AboveRoutes.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/BackdropBlur.h"

namespace tenvora {
namespace {
constexpr qreal kBarrierOpacity = 0.54;
constexpr qreal kBackdropBlur = 16;  // the page behind a dialog

QList<QPointer<ModalRoute>>& openRoutes() {
  static QList<QPointer<ModalRoute>> routes;
  return routes;
}

// The window a route covers: the context's, else the one the user works in.
QWidget* hostWindow(QWidget* context) {
  if (context) return context->window();
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) return w;
  return nullptr;
}

// Toasts and flash bars stay above every route, so a sheet's own message is seen.
void raiseMessagesAbove(QWidget* window) {
  for (QObject* child : window->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && w->property(kAboveRoutesProperty).toBool()) w->raise();
}

bool isTextInput(const QWidget* w) {
  return w->inherits("QLineEdit") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit");
}
}  // namespace

ModalRoute::ModalRoute(QWidget* window, QWidget* content, Options options)
    : QWidget(hostWindow(window)), window_(parentWidget()), content_(content), options_(options) {
  setProperty("tenvoraFocusScope", true);
  setFocusPolicy(Qt::NoFocus);
  content_->setParent(this);
  if (window_) {
    setGeometry(window_->rect());
    window_->installEventFilter(this);
  } else {
    // No window to cover (a bare test): a frameless window of the content's size stands in.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(content_->sizeHint().expandedTo({320, 240}));
  }
  openRoutes().append(this);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocusInside(now); });
}

ModalRoute::~ModalRoute() {
  // ~QWidget still deletes the children, and a focused one emits focusChanged as it goes: by then this is no
  // longer a route, so nothing application-wide may call into it.
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(&UiTheme::instance(), nullptr, this, nullptr);
  openRoutes().removeAll(this);
  finish({}, false);
}

ModalRoute* ModalRoute::topmost() {
  auto& routes = openRoutes();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it)
    if (*it && !(*it)->isClosed()) return *it;
  return nullptr;
}

void ModalRoute::open() {
  if (closed_) return;
  if (window_) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == window_) focusBefore_ = focused;
    if (options_.blurBackdrop) captureBackdrop();
    followWindow();
  }
  show();
  raise();
  if (window_) raiseMessagesAbove(window_);
  layoutContent();
  focusInside();
}

void ModalRoute::closeWith(const QVariant& result) {
  if (closed_) return;
  finish(result, result.isValid());
  hide();
  // The focus goes back to the route beneath, else where it was before this one opened.
  for (auto it = openRoutes().rbegin(); it != openRoutes().rend(); ++it)
    if (*it && !(*it)->isClosed() && (*it)->window_ == window_) {
      (*it)->focusInside();
      return;
    }
  if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled()) focusBefore_->setFocus(Qt::OtherFocusReason);
}

void ModalRoute::finish(const QVariant& result, bool hasResult) {
  if (closed_) return;
  closed_ = true;
  openRoutes().removeAll(this);
  Q_EMIT routeClosed(result, hasResult);
}

void ModalRoute::followWindow() {
  if (window_ && parentWidget() == window_) setGeometry(window_->rect());
}

void ModalRoute::captureBackdrop() {
  // Only what lies beneath this route: the page and the routes opened before it.
  const qreal ratio = window_->devicePixelRatioF();
  QImage image(window_->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(window_->palette().color(QPalette::Window));
  {
    QPainter p(&image);
    for (QObject* child : window_->children()) {
      if (child == this) break;
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isWindow() || !w->isVisible() || w->property(kAboveRoutesProperty).toBool()) continue;
      w->render(&p, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
  }
  backdrop_ = blurredImage(image, kBackdropBlur);
}

void ModalRoute::focusInside() {
  if (closed_) return;
  const auto usable = [this](QWidget* w) { return w && w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled(); };
  if (usable(focusInside_)) {
    focusInside_->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (QWidget* wanted = focusWidget(); usable(wanted)) {
    wanted->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (QWidget* named = initialFocusOf(this)) {
    named->setFocus(Qt::OtherFocusReason);
    return;
  }
  // A form starts in its first field; anything else waits for Tab, so no button is pressed by accident.
  for (QWidget* w : tabOrderWithin(this))
    if (isTextInput(w)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  setFocus(Qt::OtherFocusReason);
}

void ModalRoute::keepFocusInside(QWidget* now) {
  if (closed_ || !now || !window_ || !isVisible() || now->window() != window_) return;
  if (now == this || isAncestorOf(now)) {
    focusInside_ = now;
    return;
  }
  // Only the topmost route of the window holds the focus; a message above the routes may take it.
  for (auto it = openRoutes().rbegin(); it != openRoutes().rend(); ++it)
    if (*it && !(*it)->isClosed() && (*it)->window_ == window_) {
      if (*it != this) return;
      break;
    }
  for (QWidget* w = now; w && w != window_; w = w->parentWidget())
    if (w->property(kAboveRoutesProperty).toBool()) return;
  focusInside();
}

bool ModalRoute::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::ShortcutOverride:
      // The page's shortcuts (back, refresh) wait while a route is open: the key stays a key press.
      if (!closed_) {
        e->accept();
        return true;
      }
      break;
    case QEvent::LayoutRequest:
      // The content's size changed (a sheet whose form grew): it is placed again.
      layoutContent();
      break;
    default: break;
  }
  return QWidget::event(e);
}

bool ModalRoute::focusNextPrevChild(bool next) {
  // Tab walks the route in reading order and wraps inside it.
  if (closed_) return false;
  moveFocusWithin(this, next);
  return true;
}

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
  e->accept();
}

void ModalRoute::mouseReleaseEvent(QMouseEvent* e) {
  const bool outside = pressedOutside_ && !contentRect().contains(e->position().toPoint());
  pressedOutside_ = false;
  e->accept();
  if (outside && options_.dismissible) closeWith({});
}

void ModalRoute::keyPressEvent(QKeyEvent* e) {
  e->accept();  // no key reaches the page beneath
  // Return presses the content's default button and Escape its cancel, as a desktop dialog does; Escape closes
  // content without one.
  if (e->key() == Qt::Key_Escape && options_.closesOnEscape) {
    if (!pressCancelAction(content_)) closeWith({});
  } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
    pressDefaultAction(content_);
  }
}

void ModalRoute::setDragHandle(QWidget* handle) {
  if (dragHandle_) dragHandle_->removeEventFilter(this);
  dragHandle_ = handle;
  if (handle) handle->installEventFilter(this);
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    followWindow();
    // The page settles to its new size first; then the backdrop shows it again.
    if (options_.blurBackdrop && !closed_)
      QTimer::singleShot(0, this, [this] {
        if (window_ && !closed_) captureBackdrop();
        update();
      });
  }
  if (watched != dragHandle_) return QWidget::eventFilter(watched, event);
  // Only mouse events are QMouseEvents: casting any other event is undefined behaviour.
  const bool isMouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
  if (!isMouse) return QWidget::eventFilter(watched, event);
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
  return QWidget::eventFilter(watched, event);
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
