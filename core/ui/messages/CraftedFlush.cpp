/*
 * Slides a message bar down from above a window's top edge, holds it for a set time and slides it
 * out again. CraftedFlush keeps the current bar in a shared slot, while the bar itself, a child of
 * the window, runs its own life. measure sizes it, place derives its position from the animation,
 * the swipe and the other top messages, and leave replays the animation as the exit, whose end
 * deletes the widget. The timer, a long swipe and dismiss all go through leave.
 */
#include "core/ui/messages/CraftedFlush.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "core/foundation/AppLog.h"
#include "core/ui/messages/MessageAnchor.h"
#include "core/ui/messages/MessageClock.h"
#include "core/ui/messages/MessageKind.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/routes/AboveRoutes.h"

namespace tenvora {
namespace {
constexpr qreal kMargin = 8;        // left, right and top of the window
constexpr qreal kShadowRoom = 24;   // around the bar for its shadow
constexpr qreal kPad = 10;
constexpr qreal kBadge = 40, kBadgeIcon = 20, kGap = 8, kLineGap = 2;
constexpr qreal kRadius = 16;
const SoftShadow kShadow{withOpacity(Qt::black, 0.06), 6, 18};

QFont titleFont() { return appFont(14, 600); }
QFont descriptionFont() { return appFont(12, 400); }

// A bar deletes itself or goes with its window; QPointer then turns null, so the slot never
// dangles.
QPointer<FlashBar>& currentSlot() {
  static QPointer<FlashBar> slot;
  return slot;
}

ToastKind badgeKind(SnackBarType type) {
  if (type == SnackBarType::failure) return ToastKind::error;
  if (type == SnackBarType::info) return ToastKind::info;
  return ToastKind::success;
}
}  // namespace

FlashBar::FlashBar(QWidget* window, QString title, FlashOptions options, std::shared_ptr<Clock> clock)
    : QWidget(window), window_(window), title_(std::move(title)) {
  // isError wins when both flags are set; with neither, the bar reports success.
  type_ = options.isError ? SnackBarType::failure : options.isInfo ? SnackBarType::info : SnackBarType::success;
  description_ = options.description.value_or(uiText(snackBarDefaultKey(type_)));
  setAttribute(Qt::WA_TranslucentBackground);
  setProperty(kAboveRoutesProperty, true);
  transition_.setParent(this);
  timer_ = new PausableTimer(std::move(clock), options.duration, [this] { leave(); }, this);
  transition_.setDuration(int(kFlashTransition.count()));
  transition_.setEasingCurve(easeOutCircCurve());
  transition_.setStartValue(0.0);
  transition_.setEndValue(1.0);
  connect(&transition_, &QVariantAnimation::valueChanged, this, [this] { place(); });
  // This fires at the end of the entrance too, so only a leaving bar is deleted.
  connect(&transition_, &QVariantAnimation::finished, this, [this] {
    if (leaving_) deleteLater();
  });
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  if (window_) window_->installEventFilter(this);
  measure();
  // The size must be known and the bar registered before place runs, since place reads both. The
  // height reported leaves out the shadow and adds the margin: a widget 108 high gives 108 - 48 +
  // 8 = 68.
  addTopMessage(this, window, [this] { return int(height() - 2 * kShadowRoom + kMargin); }, [this] { place(); });
  place();
  QWidget::show();
  raise();
  transition_.start();
  timer_->start();
}

void FlashBar::measure() {
  const qreal screen = window_ ? window_->width() : 400;
  const qreal maxText = std::max<qreal>(8, screen - 76);
  const QFontMetricsF tm(titleFont()), dm(descriptionFont());
  const qreal t = tm.boundingRect(QRectF(0, 0, maxText, 1e6), Qt::TextWordWrap, title_).width();
  const qreal d = dm.boundingRect(QRectF(0, 0, maxText, 1e6), Qt::TextWordWrap, description_).width();
  // The 60 covers badge, gap and some slack: text 200 wide in a window of 400 gives a content
  // width of 260 and a text width of 202.
  contentWidth_ = int(std::min<qreal>(std::ceil(std::max(t, d) + 60), screen - 16));
  textWidth_ = std::max(8, contentWidth_ - 58);
  // Heights are measured again at the final text width, the one paintEvent wraps at, so the drawn
  // lines fit the size set here.
  const qreal th = tm.boundingRect(QRectF(0, 0, textWidth_, 1e6), Qt::TextWordWrap, title_).height();
  const qreal dh = dm.boundingRect(QRectF(0, 0, textWidth_, 1e6), Qt::TextWordWrap, description_).height();
  const qreal content = std::max(kBadge, th + kLineGap + dh);
  resize(QSizeF(contentWidth_ + 2 * kPad + 2 * kShadowRoom, content + 2 * kPad + 2 * kShadowRoom).toSize());
  // The shadow's room above the bar would lie over the page's header and take its clicks.
  const int above = int(kShadowRoom - kMargin);
  // The top 24 - 8 = 16 rows are cut off, leaving 8 of shadow above the bar. The mask depends on
  // the size, so it is rebuilt with every measurement.
  setMask(QRegion(0, above, width(), height() - above));
}

QSize FlashBar::sizeHint() const { return size(); }

void FlashBar::place() {
  if (!window_) return;
  const qreal t = transition_.currentValue().isValid() ? transition_.currentValue().toReal() : 0.0;
  // The animation runs from 0 to 1 both ways; leaving flips it, so shown falls from 1 to 0.
  const qreal shown = leaving_ ? 1.0 - t : t;
  const qreal barHeight = height() - 2 * kShadowRoom;
  const qreal restY = messageTop(window_) + topMessageOffset(this) + kMargin - kShadowRoom;
  // For a widget 108 high with nothing above it, restY is 8 - 24 = -16, which puts the visible bar
  // at 8. Hidden, it moves up by a further 60 + 8 + 24 = 92 to -108, just out of the window.
  const qreal y = restY - (1.0 - shown) * (barHeight + kMargin + kShadowRoom);
  const qreal x = (window_->width() - width()) / 2.0 + swipe_;
  move(int(x), int(y));
}

void FlashBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bar = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
  const QPainterPath shape = roundedPath(bar, CornerRadii::all(kRadius));
  paintSoftShadow(p, shape, kShadow);
  p.setBrush(chipSurfaceColor());
  p.setPen(QPen(withOpacity(theme().onSurface, 0.08), 1));
  p.drawPath(shape);

  const QRectF content = bar.adjusted(kPad, kPad, -kPad, -kPad);
  const QRectF badge(content.left(), content.center().y() - kBadge / 2, kBadge, kBadge);
  const ToastKind kind = badgeKind(type_);
  paintMessageBadge(p, badge, kind, defaultIcon(kind), kBadgeIcon, true);
  const QFontMetricsF tm(titleFont()), dm(descriptionFont());
  const QRectF tr = tm.boundingRect(QRectF(0, 0, textWidth_, 1e6), Qt::TextWordWrap, title_);
  const QRectF dr = dm.boundingRect(QRectF(0, 0, textWidth_, 1e6), Qt::TextWordWrap, description_);
  const qreal left = badge.right() + kGap;
  // The two texts are centred as one block on the badge's middle, whichever of them is taller.
  qreal y = content.center().y() - (tr.height() + kLineGap + dr.height()) / 2;
  p.setFont(titleFont());
  p.setPen(theme().onSurface);
  p.drawText(QRectF(left, y, textWidth_, tr.height()), Qt::TextWordWrap, title_);
  y += tr.height() + kLineGap;
  p.setFont(descriptionFont());
  p.setPen(withOpacity(theme().onSurface, 0.6));
  p.drawText(QRectF(left, y, textWidth_, dr.height()), Qt::TextWordWrap, description_);
}

void FlashBar::mousePressEvent(QMouseEvent* e) {
  pressed_ = e->button() == Qt::LeftButton;
  lastGlobal_ = e->globalPosition();
}

void FlashBar::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_ || leaving_) return;
  // Global positions are needed because the bar moves under the pointer, which would shift local
  // ones. Adding up steps keeps the total in swipe_.
  swipe_ += e->globalPosition().x() - lastGlobal_.x();
  lastGlobal_ = e->globalPosition();
  place();
}

void FlashBar::mouseReleaseEvent(QMouseEvent*) {
  if (!pressed_) return;
  pressed_ = false;
  // Either direction counts. swipe_ is kept on leaving, so the bar exits from where it was
  // dropped; a shorter swipe returns it to the centre.
  if (std::abs(swipe_) > kFlashSwipeDistance) {
    leave();
  } else {
    swipe_ = 0;
    place();
  }
}

bool FlashBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    // The new window width can change the wrapping and so the height, so measure must come before
    // place.
    measure();
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void FlashBar::leave() {
  if (leaving_) return;
  // Set before the restart, because place and the finished handler both read it. The guard above
  // keeps a second call from restarting the exit.
  leaving_ = true;
  timer_->stop();
  transition_.stop();
  transition_.start();
}

FlashBar* CraftedFlush::show(QWidget* context, const QString& title, FlashOptions options) {
  // The previous bar is sent off first, even when no window is found for the new one.
  dismiss();
  QWidget* window = context ? context->window() : QApplication::activeWindow();
  if (!window) {
    consoleLine("CraftedFlush: showing the bar failed: no window for \"" + title.toStdString() + "\"");
    return nullptr;
  }
  auto* bar = new FlashBar(window, title, std::move(options), messageClock());
  currentSlot() = bar;
  return bar;
}

void CraftedFlush::dismiss() {
  if (auto& slot = currentSlot(); slot) slot->leave();
  // The slot is emptied at once, so current() returns null while the old bar is still sliding out.
  currentSlot() = nullptr;
}

FlashBar* CraftedFlush::current() { return currentSlot(); }

}  // namespace tenvora
