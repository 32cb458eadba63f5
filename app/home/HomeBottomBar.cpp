/*
 * Paints a rounded bar of icons with a pill behind the selected one and reports clicks by item
 * index. A new selection comes in through setConfiguration, which stores the old index and
 * restarts the animation; each step repaints the bar with the pill between the two items. A click
 * changes nothing here: it goes to the callback, and the owner answers with a new configuration.
 */
#include "app/home/HomeBottomBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/motion/Curves.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kIconSize = 24;
constexpr int kSelectionMs = 200;
}  // namespace

HomeBottomBar::HomeBottomBar(std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  selection_.setParent(this);
  selection_.setStartValue(0.0);
  selection_.setEndValue(1.0);
  selection_.setDuration(kSelectionMs);
  selection_.setEasingCurve(cubicCurve(0.25, 0.1, 0.25, 1.0));
  connect(&selection_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void HomeBottomBar::setConfiguration(BarConfiguration configuration) {
  // The shell passes the configuration on every narrow layout pass, so an equal one must not
  // restart the highlight.
  if (configuration == config_) return;
  const bool sameForm = configuration.withAddSlot == config_.withAddSlot;
  // When the add slot comes or goes, the old index counts different items, so the pill starts at
  // its new place instead of sliding.
  previousSelected_ = sameForm ? config_.selectedIndex : configuration.selectedIndex;
  config_ = configuration;
  selection_.stop();
  selection_.start();
  update();
}

QRect HomeBottomBar::itemRect(int item) const {
  const int n = config_.itemCount();
  // Whole pixels: a width of 344 with 5 items gives 68 each, and the last 4 pixels belong to no
  // item.
  const int w = width() / std::max(n, 1);
  return {item * w, 0, w, height()};
}

void HomeBottomBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath shape;
  shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
  p.fillPath(shape.translated(0, 1), withOpacity(Qt::black, 0.08));
  p.fillPath(shape, cardSurfaceColor());
  p.setPen(QPen(withOpacity(theme().outlineVariant, 0.6), 1));
  p.drawPath(shape);

  const auto infos = homeTabInfos();
  // At rest the pill sits on the target, whatever value the animation holds.
  const qreal t = selection_.state() == QAbstractAnimation::Running ? selection_.currentValue().toReal() : 1.0;
  const QRect from = itemRect(previousSelected_), to = itemRect(config_.selectedIndex);
  // From item 0 to item 3 in cells of 68 pixels, t = 0.5 puts the left edge at 102.
  const QRectF pill(from.x() + (to.x() - from.x()) * t, 0, to.width(), height());
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(theme().primaryColor, 0.12));
  p.drawRoundedRect(QRectF(pill.center().x() - 26, pill.center().y() - 18, 52, 36), 18, 18);

  for (int i = 0; i < config_.itemCount(); ++i) {
    if (config_.withAddSlot && i == kAddSlot) continue;  // an empty icon under the add button
    // The tab list has no entry for the add slot, so positions must be mapped back to tab indexes.
    const int tabIndex = config_.withAddSlot ? itemOfPosition(i) : i;
    const QRect cell = itemRect(i);
    const QRectF icon(cell.center().x() - kIconSize / 2.0, cell.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    const QColor color = i == config_.selectedIndex ? theme().primaryColor : withOpacity(theme().onSurface, 0.8);
    paintIcon(p, icon, infos[size_t(tabIndex)].icon, color);
  }
}

void HomeBottomBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  for (int i = 0; i < config_.itemCount(); ++i) {
    if (itemRect(i).contains(e->position().toPoint())) {
      // Reports the item index, the empty slot's included; the owner maps it to a page.
      if (onSelect_) onSelect_(i);
      return;
    }
  }
}

}  // namespace tenvora
