/*
 * Paints the side rail and turns pointer and keyboard input into selections. A pointer that rests
 * on it lets hoverRest_ run out, which calls setHovered(true): the rail widens, the titles fade in
 * and the owner hears of it through onHover_. Leaving starts the fold at once, while the titles
 * wait for hideTitles_. Three indexes are kept apart: selected_ is the current tab, hoverItem_ the
 * item under the pointer and focusItem_ the one with the keyboard ring. A click or tap key only
 * calls onSelect_; the highlight moves when setSelectedIndex is called.
 */
#include "app/home/NavigationRailPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include "app/home/HomeTabs.h"
#include "app/resources/AppAssets.h"
#include "core/ui/keyboard/FocusRing.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/text/TextRefresh.h"

namespace tenvora {
namespace {
constexpr int kHeaderHeight = 72;
constexpr int kAppIcon = 38;
constexpr int kRailIconSize = 24;
constexpr int kFadeMs = 200;
}  // namespace

NavigationRailPanel::NavigationRailPanel(std::function<void(int)> onSelect, std::function<void(bool)> onHover,
                                         QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)), onHover_(std::move(onHover)) {
  ensureAppAssets();
  onTextRefresh(this, [this] { update(); });
  // Without tracking, moves arrive only while a button is held, so neither the item tint nor the
  // wait set by hideEvent would react to a plain hover.
  setMouseTracking(true);
  setFocusPolicy(Qt::TabFocus);  // a click selects; only the keyboard brings the ring
  setFixedWidth(kCollapsed);
  resize_.setParent(this);
  resize_.setDuration(int(kResize.count()));
  resize_.setEasingCurve(easeInOutCurve());
  connect(&resize_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    currentWidth_ = v.toReal();
    setFixedWidth(int(currentWidth_));
    update();
  });
  titleFade_.setParent(this);
  titleFade_.setDuration(kFadeMs);
  titleFade_.setStartValue(0.0);
  titleFade_.setEndValue(1.0);
  connect(&titleFade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  hideTitles_.setSingleShot(true);
  hideTitles_.setInterval(kTitleHideDelay);
  connect(&hideTitles_, &QTimer::timeout, this, [this] { onTitleHideTimer(); });
  hoverRest_.setSingleShot(true);
  hoverRest_.setInterval(kHoverRest);
  connect(&hoverRest_, &QTimer::timeout, this, [this] { setHovered(true); });
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void NavigationRailPanel::setSelectedIndex(int index) {
  if (index == selected_) return;
  selected_ = index;
  update();
}

void NavigationRailPanel::setHovered(bool hovered) {
  // A pointer that leaves before its rest has ended comes here with hovered_ still false, so
  // nothing folds and onHover_ stays silent.
  if (hovered == hovered_) return;
  hovered_ = hovered;
  if (!hovered) hoverItem_ = -1;
  resize_.stop();
  // Starting from the current width keeps a change of direction smooth: left at 100, the rail runs
  // from 100 to 56, not from 140.
  resize_.setStartValue(currentWidth_);
  resize_.setEndValue(qreal(hovered ? kExpanded : kCollapsed));
  resize_.start();
  if (hovered) {
    hideTitles_.stop();  // a new expansion cancels the pending hide
    // Titles still shown within the hide delay keep their opacity instead of fading in again from
    // 0.
    if (!titlesShown_) {
      titlesShown_ = true;
      titleFade_.setDirection(QAbstractAnimation::Forward);
      titleFade_.start();
    }
  } else {
    hideTitles_.start();
  }
  if (onHover_) onHover_(hovered);
}

void NavigationRailPanel::onTitleHideTimer() {
  if (hovered_ || !titlesShown_) return;
  titlesShown_ = false;
  // A fade-in still running turns round from its present value; a finished one plays from 1 down
  // to 0.
  titleFade_.setDirection(QAbstractAnimation::Backward);
  titleFade_.start();
}

// Centres the four items in the space under the header: at height 600 the first starts at 72 +
// (600 - 72 - 192) / 2 = 240.
int NavigationRailPanel::itemsTop() const { return kHeaderHeight + (height() - kHeaderHeight - 4 * kItemHeight) / 2; }

QRect NavigationRailPanel::itemRect(int item) const { return {4, itemsTop() + item * kItemHeight, width() - 8, kItemHeight}; }

void NavigationRailPanel::hideEvent(QHideEvent*) {
  // The state is reset directly, since setHovered(false) would start the fold animation and the
  // title timer on a hidden rail.
  hoverRest_.stop();
  hideTitles_.stop();
  resize_.stop();
  titleFade_.stop();
  hovered_ = false;
  hoverItem_ = -1;
  titlesShown_ = false;
  currentWidth_ = kCollapsed;
  setFixedWidth(kCollapsed);
  // While this is set, enterEvent starts no rest timer; the next mouse move clears it and starts
  // the timer itself.
  waitForMove_ = true;
  if (onHover_) onHover_(false);
}

void NavigationRailPanel::mouseMoveEvent(QMouseEvent* e) {
  if (waitForMove_) {
    waitForMove_ = false;
    if (!hovered_) hoverRest_.start();
  }
  int over = -1;
  for (int i = 0; i < 4; ++i)
    if (itemRect(i).contains(e->position().toPoint())) over = i;
  if (over != hoverItem_) {
    hoverItem_ = over;
    update();
  }
}

void NavigationRailPanel::keyPressEvent(QKeyEvent* e) {
  const bool back = e->key() == Qt::Key_Up || e->key() == Qt::Key_Left;
  const bool forward = e->key() == Qt::Key_Down || e->key() == Qt::Key_Right;
  if (back || forward) {
    // Adding 3 modulo 4 is one step back without going negative: from item 0 it reaches item 3.
    focusItem_ = (focusItem_ + (forward ? 1 : 3)) % 4;
    update();
    return;
  }
  if (isTapKey(e)) {
    if (onSelect_) onSelect_(focusItem_);
    return;
  }
  QWidget::keyPressEvent(e);
}

void NavigationRailPanel::focusInEvent(QFocusEvent* e) {
  focusItem_ = selected_;  // the ring starts on the current tab
  QWidget::focusInEvent(e);
  update();
}

void NavigationRailPanel::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

void NavigationRailPanel::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  for (int i = 0; i < 4; ++i) {
    if (itemRect(i).contains(e->position().toPoint())) {
      focusItem_ = i;  // the ring, if shown, moves to the item clicked
      if (onSelect_) onSelect_(i);
      return;
    }
  }
}

void NavigationRailPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), cardSurfaceColor());
  p.setPen(QPen(withOpacity(theme().outlineVariant, 0.6), 1));
  p.drawLine(width() - 1, 0, width() - 1, height());

  // hideEvent can stop a fade midway, so the fade's value counts only while it runs; otherwise
  // titlesShown_ decides.
  const qreal titleOpacity = titleFade_.state() == QAbstractAnimation::Running ? titleFade_.currentValue().toReal()
                                                                                 : (titlesShown_ ? 1.0 : 0.0);
  const QColor selectedColor = theme().primaryColor;
  const QColor otherColor = withOpacity(theme().onSurface, 0.8);

  QSvgRenderer icon(QStringLiteral(":/tenvora/images/icons/app_icon.svg"));
  // Placed by the collapsed width, (56 - 38) / 2 = 9 from the left, so the icon stays put while
  // the rail widens.
  const QRectF iconRect((kCollapsed - kAppIcon) / 2.0, (kHeaderHeight - kAppIcon) / 2.0, kAppIcon, kAppIcon);
  if (icon.isValid()) icon.render(&p, iconRect);
  if (titleOpacity > 0) {
    p.save();
    p.setOpacity(titleOpacity);
    p.setFont(appFont(16, 700));
    p.setPen(selectedColor);
    const QRect nameRect(int(iconRect.right()) + 8, 0, width() - int(iconRect.right()) - 12, kHeaderHeight);
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(uiText("appName"), Qt::ElideRight, nameRect.width()));
    p.restore();
  }

  const auto infos = homeTabInfos();
  for (int i = 0; i < 4; ++i) {
    const QRect r = itemRect(i);
    const bool selected = i == selected_;
    const QColor color = selected ? selectedColor : otherColor;
    if (selected) p.setBrush(withOpacity(selectedColor, 0.12));
    else if (i == hoverItem_) p.setBrush(withOpacity(otherColor, 0.08));
    else p.setBrush(Qt::NoBrush);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, 12, 12);
    // Tied to the collapsed width too: 4 + (56 - 8 - 24) / 2 = 16 from the left at either width.
    // QRect::center() rounds down, to y + 23 for a height of 48, so the added 1 leaves 12 above
    // and below the icon.
    const QRectF iconBox(r.x() + (kCollapsed - 8 - kRailIconSize) / 2.0, r.center().y() - kRailIconSize / 2.0 + 1, kRailIconSize,
                         kRailIconSize);
    paintIcon(p, iconBox, infos[size_t(i)].icon, color);
    if (hasFocus() && i == focusItem_) paintFocusRing(p, QRectF(r), 12);
    if (titleOpacity > 0) {
      p.save();
      p.setOpacity(titleOpacity);
      p.setFont(appFont(14, selected ? 600 : 500));
      p.setPen(color);
      const QRect t(int(iconBox.right()) + 10, r.y(), r.right() - int(iconBox.right()) - 12, r.height());
      p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft,
                 p.fontMetrics().elidedText(uiText(infos[size_t(i)].titleKey), Qt::ElideRight, t.width()));
      p.restore();
    }
  }
}

}  // namespace tenvora
