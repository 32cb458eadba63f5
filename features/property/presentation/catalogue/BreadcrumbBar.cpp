/*
 * Draws the breadcrumb trail as a row of chips and redraws it when the holder publishes a state. A
 * release on a chip reaches the bar through an event filter, becomes an index and goes to the
 * callback; the bar itself never changes the trail. A second widget wraps the bar and animates its
 * own fixed height as the filter state changes.
 */
#include "features/property/presentation/catalogue/BreadcrumbBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"

namespace tenvora {

BreadcrumbBar::BreadcrumbBar(std::shared_ptr<BreadcrumbHolder> holder, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)), onTap_(std::move(onTap)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->setStyleSheet("background: transparent;");
  row_ = new QWidget;
  rowLayout_ = new QHBoxLayout(row_);
  rowLayout_->setContentsMargins(0, 0, 0, 0);
  rowLayout_->setSpacing(2);
  scroll_->setWidget(row_);
  layout->addWidget(scroll_);
  rebuild(holder_->state().trail);
  subscription_ = holder_->listen([this](const auto& s) { rebuild(s.trail); });
}

void BreadcrumbBar::rebuild(const std::vector<Breadcrumb>& trail) {
  // The holder publishes equal states too, so an unchanged trail stops here and keeps its chips.
  // The emptiness test lets the first call through even for an empty trail.
  if (trail == shown_ && !chips_.empty()) return;
  const bool lengthChanged = trail.size() != shown_.size();
  shown_ = trail;
  // takeAt hands the item over to the caller, so both the widget and its item are deleted here.
  // The trailing stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* item = rowLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  chips_.clear();
  for (std::size_t i = 0; i < trail.size(); ++i) {
    if (i > 0) rowLayout_->addWidget(new BreadcrumbSeparator);
    auto* chip = new BreadcrumbChip(trail[i], i + 1 == trail.size(), [](const Breadcrumb& crumb) {
      return shownNodeName(crumb.arguments.value("propertyType").toString().toStdString(), crumb.label.toStdString());
    });
    chip->installEventFilter(this);
    chips_.push_back(chip);
    rowLayout_->addWidget(chip);
  }
  rowLayout_->addStretch(1);
  if (lengthChanged) {
    // The scroll waits for the event loop so that the new chips can be laid out first; read now,
    // the bar's maximum could still belong to the old row.
    QTimer::singleShot(0, this, [this] {
      auto* bar = scroll_->horizontalScrollBar();
      auto* a = new QVariantAnimation(this);
      a->setDuration(250);
      QEasingCurve ease(QEasingCurve::BezierSpline);
      ease.addCubicBezierSegment({0.0, 0.0}, {0.58, 1.0}, {1.0, 1.0});
      a->setEasingCurve(ease);
      a->setStartValue(bar->value());
      a->setEndValue(bar->maximum());
      connect(a, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
      a->start(QAbstractAnimation::DeleteWhenStopped);
    });
  }
}

void BreadcrumbBar::tap(int index) {
  // With three chips, 0 and 1 pass and 2 is refused, since 2 + 1 >= 3.
  if (index < 0 || index + 1 >= int(chips_.size())) return;  // the last crumb is not tappable
  if (onTap_) onTap_(index);
}

bool BreadcrumbBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (std::size_t i = 0; i < chips_.size(); ++i)
      if (chips_[i] == watched) {
        tap(int(i));
        // Leaves at once because the callback may change the trail, and rebuild then deletes this
        // chip and refills the vector being looped over.
        return true;
      }
  }
  return QWidget::eventFilter(watched, event);
}

CollapsibleBreadcrumbBar::CollapsibleBreadcrumbBar(std::shared_ptr<BreadcrumbHolder> holder,
                                                   std::shared_ptr<CatalogueFilterHolder> filters,
                                                   std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  bar_ = new BreadcrumbBar(std::move(holder), std::move(onTap), this);
  layout->addWidget(bar_);
  height_ = new QVariantAnimation(this);
  height_->setDuration(300);
  QEasingCurve ease(QEasingCurve::BezierSpline);
  ease.addCubicBezierSegment({0.42, 0.0}, {0.58, 1.0}, {1.0, 1.0});
  height_->setEasingCurve(ease);
  connect(height_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setFixedHeight(v.toInt()); });
  // The first height is set without animation; without a filter holder the bar simply stays shown.
  const bool hidden = filters && filters->state().filteringOrUnresolved();
  target_ = hidden ? 0 : kShownHeight;
  setFixedHeight(target_);
  if (filters) filterSubscription_ = filters->listen([this](const auto& s) { follow(s.filteringOrUnresolved()); });
}

void CollapsibleBreadcrumbBar::follow(bool hidden) {
  const int target = hidden ? 0 : kShownHeight;
  // Compares with the target, not the current height, so further filter states with the same
  // outcome don't restart a running fold.
  if (target == target_) return;
  target_ = target;
  height_->stop();
  // Starts from the height reached so far: a fold reversed at 20 grows from 20 to 38 without a
  // jump.
  height_->setStartValue(height());
  height_->setEndValue(target);
  height_->start();
}

}  // namespace tenvora
