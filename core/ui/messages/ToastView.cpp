/*
 * Shows toast cards over a window and remembers the one last shown. showToast settles the previous
 * toast, finds the window and creates a ToastView, which joins the message stack, sizes itself and
 * starts its animations and close timer. The timer, a tap, a long drag and a handle all end in
 * finish, which acts once and schedules the deletion. place combines entry progress, headers,
 * stack offset and drag into a position, so the animations, the drag and a window resize all call
 * it.
 */
#include "core/ui/messages/ToastView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/foundation/AppLog.h"
#include "core/ui/messages/MessageAnchor.h"
#include "core/ui/messages/MessageClock.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/navigation/AppRouteObserver.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/routes/AboveRoutes.h"

namespace tenvora {
namespace {
constexpr qreal kRoom = 4;  // around the card, so the entry overshoot is not clipped
constexpr qreal kPadH = 14, kPadV = 12;
constexpr qreal kBadge = 32, kBadgeIcon = 20, kGap = 12;
constexpr qreal kRadius = 14;
constexpr qreal kBarHeight = 3, kBarGap = 8;
constexpr qreal kMinWidth = 120;
constexpr int kProgressLoopMs = 1400;

QFont titleFont() { return appFont(14, 700); }
QFont descriptionFont() { return appFont(12, 400); }

constexpr int kStackGap = 8;

// A QPointer, so the slot reads as null once the toast is deleted, even when nobody emptied it.
QPointer<ToastView>& activeSlot() {
  static QPointer<ToastView> slot;
  return slot;
}

// The route page comes before the window, so two pages in one window count as different screens.
QWidget* screenOf(QWidget* context) {
  if (!context) return nullptr;
  if (QWidget* route = routeOf(context)) return route;
  return context->window();
}
}  // namespace

// kind_ and icon_ are computed from options_, which must therefore stay declared before them in
// the class.
ToastView::ToastView(QWidget* window, QString title, ToastOptions options, std::shared_ptr<Clock> clock,
                     QWidget* owner)
    : QWidget(window),
      window_(window),
      owner_(owner),
      title_(std::move(title)),
      options_(std::move(options)),
      kind_(toastKindOf(options_)),
      icon_(options_.icon.isNull() ? defaultIcon(kind_) : options_.icon) {
  // Only a missing description gets the default; one given as empty stays empty and takes no room
  // on the card.
  description_ = options_.description.value_or(defaultDescription(kind_));
  // Below the messages already shown (a kept error toast, a flash bar), never over them.
  addTopMessage(this, window, [this] { return int(height() - 2 * kRoom + kStackGap); }, [this] { place(); });
  setAttribute(Qt::WA_TranslucentBackground);
  setProperty(kAboveRoutesProperty, true);
  setMouseTracking(true);
  // The animations are members, destroyed before the QObject base deletes its children, so having
  // a parent does not delete them twice.
  for (QVariantAnimation* a : {&entry_, &return_, &progress_}) a->setParent(this);
  // A loading toast has no timer and stays until something dismisses it.
  if (!options_.isLoading) timer_ = new PausableTimer(std::move(clock), kToastDuration, [this] { finish(false); }, this);

  entry_.setStartValue(0.0);
  entry_.setEndValue(1.0);
  entry_.setDuration(int(kToastEntryDuration.count()));
  connect(&entry_, &QVariantAnimation::valueChanged, this, [this] { place(); });
  return_.setDuration(int(kToastReturnDuration.count()));
  return_.setEasingCurve(easeInOutCubicEmphasis());
  connect(&return_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    dragOffset_ = v.toReal();
    place();
  });
  progress_.setStartValue(0.0);
  progress_.setEndValue(1.0);
  progress_.setDuration(kProgressLoopMs);
  progress_.setLoopCount(-1);
  connect(&progress_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  if (window_) window_->installEventFilter(this);

  // Sized before it is placed, because place centres the toast by its current width.
  resize(cardSize() + QSize(int(2 * kRoom), int(2 * kRoom)));
  place();
  show();
  raise();
  entry_.start();
  if (options_.isLoading) progress_.start();
  if (timer_) timer_->start();
}

ToastView::~ToastView() = default;

qreal ToastView::maxWidth() const {
  const qreal screen = window_ ? window_->width() : 400;
  // A window 400 wide allows 320. The lower bound also keeps the clamp in cardSize valid, which
  // needs its maximum to be no less than its minimum.
  return std::max(kMinWidth, screen * 0.8);
}

// Measures both texts at the widest column allowed, then shrinks the card to fit. With a limit of
// 320 the column is 248; a text 100 wide gives 28 + 32 + 12 + 100 + 1 = 173. The extra 1 keeps
// rounding to whole pixels from narrowing the column and wrapping the text again. The height is at
// least 24 + 32 = 56, and 11 more when loading.
QSize ToastView::cardSize() const {
  const qreal textMax = maxWidth() - 2 * kPadH - kBadge - kGap;
  const QFontMetricsF tm(titleFont()), dm(descriptionFont());
  const QRectF t = tm.boundingRect(QRectF(0, 0, textMax, 1e6), Qt::TextWordWrap, title_);
  const QRectF d = description_.isEmpty() ? QRectF()
                                          : dm.boundingRect(QRectF(0, 0, textMax, 1e6), Qt::TextWordWrap, description_);
  const qreal textWidth = std::max(t.width(), d.width());
  const qreal textHeight = t.height() + d.height();
  qreal w = std::clamp(2 * kPadH + kBadge + kGap + textWidth + 1, kMinWidth, maxWidth());
  qreal h = 2 * kPadV + std::max(kBadge, textHeight);
  if (options_.isLoading) h += kBarHeight + kBarGap;
  return QSizeF(w, h).toSize();
}

QSize ToastView::sizeHint() const { return cardSize() + QSize(int(2 * kRoom), int(2 * kRoom)); }

// For a card 56 high the entry offset runs from -67.2 to 3.36 during the first 80 % of the time,
// then back to 0.
void ToastView::place() {
  if (!window_) return;
  const qreal t = entry_.currentValue().isValid() ? entry_.currentValue().toReal() : 0.0;
  const qreal h = cardSize().height();
  // Drops from 1.2 heights above to 6 % below its place, then settles.
  qreal y;
  if (t < 0.8) {
    const qreal u = easeOutCurve().valueForProgress(t / 0.8);
    y = -1.2 * h + (1.26 * h) * u;
  } else {
    const qreal u = easeInOutCurve().valueForProgress((t - 0.8) / 0.2);
    y = 0.06 * h * (1 - u);
  }
  const qreal above = topMessageOffset(this);
  const int x = (window_->width() - width()) / 2;
  // The widget is larger than the card by kRoom on each side, so kRoom is taken off to put the
  // card itself kToastTopMargin below the header.
  move(x, int(messageTop(window_) + kToastTopMargin - kRoom + above + y + dragOffset_));
  update();
}

void ToastView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal t = entry_.currentValue().isValid() ? entry_.currentValue().toReal() : 1.0;
  // Grows from 0.94 to 1.02 at 70 % of the entry, then settles at 1. At 1.02 a card 320 wide
  // reaches 3.2 further on each side, which fits in kRoom.
  const qreal scale = t < 0.7 ? 0.94 + 0.08 * easeOutCurve().valueForProgress(t / 0.7)
                              : 1.02 - 0.02 * easeInOutCurve().valueForProgress((t - 0.7) / 0.3);
  p.setOpacity(easeInOutCurve().valueForProgress(std::clamp(t, 0.0, 1.0)));
  const QRectF card = QRectF(rect()).adjusted(kRoom, kRoom, -kRoom, -kRoom);
  p.translate(card.center());
  p.scale(scale, scale);
  p.translate(-card.center());

  // The half-pixel inset centres the outline, 1 wide, on whole pixels so that it stays sharp.
  const QPainterPath shape = roundedPath(card.adjusted(0.5, 0.5, -0.5, -0.5), CornerRadii::all(kRadius));
  p.setPen(QPen(withOpacity(theme().onSurface, 0.1), 1));
  p.setBrush(chipSurfaceColor());
  p.drawPath(shape);

  qreal top = card.top() + kPadV;
  if (options_.isLoading) {
    // An indeterminate bar under the top edge.
    const QColor bar = options_.isError ? material::red600() : theme().primary;
    const QRectF track(card.left() + kPadH, top, card.width() - 2 * kPadH, kBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(bar, 0.2));
    p.drawPath(roundedPath(track, CornerRadii::top(12)));
    const qreal phase = progress_.currentValue().toReal();
    const qreal segment = track.width() * 0.35;
    // The segment starts wholly left of the track and ends wholly right of it, so the loop
    // restarts unseen. On a track 100 wide the 35 wide segment moves from -35 to 100, and the clip
    // hides what lies outside.
    const qreal start = track.left() - segment + (track.width() + segment) * phase;
    p.save();
    p.setClipRect(track);
    p.setBrush(bar);
    p.drawPath(roundedPath(QRectF(start, track.top(), segment, kBarHeight), CornerRadii::top(12)));
    p.restore();
    top += kBarHeight + kBarGap;
  }
  const qreal contentHeight = card.bottom() - kPadV - top;
  const QRectF badge(card.left() + kPadH, top + (contentHeight - kBadge) / 2, kBadge, kBadge);
  paintMessageBadge(p, badge, kind_, icon_, kBadgeIcon);

  const qreal textLeft = badge.right() + kGap;
  const qreal textWidth = card.right() - kPadH - textLeft;
  const QFontMetricsF tm(titleFont()), dm(descriptionFont());
  // Measured as in cardSize, with the same fonts and wrapping, so that the lines drawn fit the
  // height reserved there.
  const QRectF tRect = tm.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, title_);
  const QRectF dRect = description_.isEmpty()
                           ? QRectF()
                           : dm.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, description_);
  qreal y = top + (contentHeight - tRect.height() - dRect.height()) / 2;
  p.setFont(titleFont());
  p.setPen(theme().onSurface);
  p.drawText(QRectF(textLeft, y, textWidth, tRect.height()), Qt::TextWordWrap, title_);
  y += tRect.height();
  if (!description_.isEmpty()) {
    p.setFont(descriptionFont());
    p.setPen(withOpacity(theme().onSurface, 0.6));
    p.drawText(QRectF(textLeft, y, textWidth, dRect.height()), Qt::TextWordWrap, description_);
  }
}

void ToastView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  pressed_ = true;
  dragging_ = false;
  lastGlobal_ = e->globalPosition();
  // Catches a card that is sliding back, so the drag goes on from where it is now.
  return_.stop();
}

void ToastView::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_) return;
  // Uses global positions because the card moves with the pointer, which would distort differences
  // in its own coordinates.
  const qreal dy = e->globalPosition().y() - lastGlobal_.y();
  lastGlobal_ = e->globalPosition();
  // A purely horizontal move does not count as a drag, so releasing after it is still a tap.
  if (dy == 0) return;
  dragging_ = true;
  dragOffset_ += dy;
  place();
}

void ToastView::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressed_ || e->button() != Qt::LeftButton) return;
  pressed_ = false;
  if (!dragging_) {
    dismiss();
    return;
  }
  dragging_ = false;
  // Works in both directions: 51 up or down dismisses, while exactly 50 slides back.
  if (std::abs(dragOffset_) > kToastDismissDistance) {
    dismiss();
    return;
  }
  return_.setStartValue(dragOffset_);
  return_.setEndValue(0.0);
  return_.start();
}

void ToastView::enterEvent(QEnterEvent*) {
  if (timer_) timer_->pause();
}

void ToastView::leaveEvent(QEvent*) {
  if (timer_) timer_->resume();
}

bool ToastView::eventFilter(QObject* watched, QEvent* event) {
  // The wrapping width depends on the window width, so the card is measured again before it is
  // centred.
  if (watched == window_ && event->type() == QEvent::Resize) {
    resize(sizeHint());
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void ToastView::dismiss() { finish(true); }

void ToastView::finish(bool runAction) {
  if (dismissed_) return;
  // Set before the callback runs, so a dismiss called from within it returns at once.
  dismissed_ = true;
  if (timer_) timer_->stop();
  entry_.stop();
  progress_.stop();
  if (runAction && onDismissed_) onDismissed_();
  hide();
  // Deletion is deferred because finish can run inside this toast's own mouse handler or timer
  // callback.
  deleteLater();
  // Leaves the stack now instead of at deletion, so the messages below move up at once.
  removeTopMessage(this);
}

void ToastHandle::dismiss() {
  if (view_) view_->dismiss();
  view_ = nullptr;
}

// The previous toast is settled before the new one is created, so a replaced toast has already
// given up its band when the new one takes its place. A kept error only loses the slot and can
// still be closed through its handle.
ToastHandle showToast(QWidget* context, const QString& title, ToastOptions options) {
  QWidget* owner = screenOf(context);
  if (auto& slot = activeSlot(); slot) {
    // Another screen's error stays readable for its full time; loading toasts are always replaced.
    const bool keep = slot->kind() == ToastKind::error && !slot->isLoading() && !slot->isDismissed() &&
                      slot->owner() != owner;
    if (!keep) slot->dismiss();
    slot = nullptr;
  }
  QWidget* window = context ? context->window() : QApplication::activeWindow();
  if (!window) window = QApplication::activeWindow();
  if (!window) {
    consoleLine("showToast: no window to show \"" + title.toStdString() + "\"");
    return {};
  }
  auto* toast = new ToastView(window, title, std::move(options), messageClock(), owner ? owner : window);
  QPointer<ToastView> handle(toast);
  // The check matters for a kept error: dismissed later, it must not empty a slot that now holds a
  // newer toast.
  toast->setOnDismissed([handle] {
    if (activeSlot() == handle) activeSlot() = nullptr;
  });
  activeSlot() = toast;
  return ToastHandle(toast);
}

void dismissActiveToast() {
  if (auto& slot = activeSlot(); slot) slot->dismiss();
  activeSlot() = nullptr;
}

ToastView* activeToast() {
  ToastView* toast = activeSlot();
  // A toast closed by its timer skips the callback and may stay in the slot until it is deleted,
  // so the dismissed flag is checked too.
  return toast && !toast->isDismissed() ? toast : nullptr;
}

}  // namespace tenvora
