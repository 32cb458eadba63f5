/*
 * Lays out the counts under a node as a horizontally scrolling row of chips and animates its own
 * height to fit them. The counts come from the neighbours: the constructor asks for them unless a
 * loaded set already holds the node, subscribes to changes, then draws what is there. Each change
 * goes through onCounts, which compares it with last_ and redraws only when the chips are
 * affected. A new node id asks again and redraws at once.
 */
#include "features/property/presentation/catalogue/widgets/PropertyStatsHeader.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>

#include "core/foundation/EnumNames.h"
#include "core/ui/stats/StatCard.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"

namespace tenvora {
namespace {

// Copies the counts out of the shared snapshot. The fallback stands in when there are no
// neighbours, no callback or no snapshot yet, so each caller picks what "nothing yet" looks like.
CatalogueCounts countsOf(const CatalogueNeighbours* n, CatalogueCounts fallback) {
  const auto shared = n && n->summaryCounts ? n->summaryCounts() : nullptr;
  return shared ? *shared : fallback;
}

}  // namespace

PropertyStatsHeader::PropertyStatsHeader(PropertyType type, std::optional<std::string> nodeId,
                                         const CatalogueNeighbours* neighbours, QWidget* parent)
    : QWidget(parent), type_(type), nodeId_(std::move(nodeId)), n_(neighbours) {
  setObjectName("propertyStatsHeader");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new SurfaceBox;
  box->setFill([] { return theme().surfaceContainerLow; });
  box->setRadii(CornerRadii::all(12));
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(8, 8, 8, 8);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Left unfilled so that the box's themed fill shows behind the chips.
  scroll->viewport()->setAutoFillBackground(false);
  auto* rowBox = new QWidget;
  row_ = new QHBoxLayout(rowBox);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(8);
  scroll->setWidget(rowBox);
  boxLayout->addWidget(scroll);
  outer->addWidget(box);
  size_ = new QVariantAnimation(this);
  size_->setDuration(200);
  size_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(size_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setFixedHeight(v.toInt()); });

  // Counts the holder already has for the node are current (it recounts on every data change itself): asking
  // again would recount the whole portfolio at each level opened.
  const auto known = n_ && n_->summaryCounts ? n_->summaryCounts() : nullptr;
  // The tests run from left to right: known is checked before it is read, and nodeId_ before it is
  // dereferenced for the lookup.
  if (!known || known->kind != CatalogueCounts::Kind::loaded || !nodeId_ || !known->byId.count(*nodeId_))
    requestNodeCounts();
  if (!nodeId_) requestTotalCounts();
  if (n_ && n_->onSummaryChanged) {
    QPointer<PropertyStatsHeader> self(this);
    subscription_ = n_->onSummaryChanged([self] {
      if (self) self->onCounts();
    });
  }
  // Read after the request and the subscription, so counts that arrive during the request are
  // already in the first row.
  const CatalogueCounts now = countsOf(n_, CatalogueCounts{CatalogueCounts::Kind::loading});
  last_ = now;
  rebuild(now);
}

// The same id returns early and sends no second request.
void PropertyStatsHeader::setNodeId(std::optional<std::string> nodeId) {
  if (nodeId == nodeId_) return;
  nodeId_ = std::move(nodeId);
  requestNodeCounts();
  rebuild(countsOf(n_, CatalogueCounts{CatalogueCounts::Kind::loading}));
}

void PropertyStatsHeader::requestNodeCounts() {
  const QString type = QString::fromUtf8(enumName(type_).data(), int(enumName(type_).size()));
  qDebug().noquote() << "Fetching specific counts for " + type + " ID: " + QString::fromStdString(nodeId_.value_or(""));
  // Counts each ask, even when there is no callback to carry it out.
  ++requests_;
  if (n_ && n_->requestNodeCounts) n_->requestNodeCounts(type_, nodeId_.value_or(""));
}

void PropertyStatsHeader::requestTotalCounts() {
  // Only a header without a node asks for the totals; the catalogue always gives one.
  qDebug().noquote() << "Fetching total counts for type: CountType.assets";
}

void PropertyStatsHeader::onCounts() {
  const CatalogueCounts next = countsOf(n_, CatalogueCounts{});
  const bool redraw = shouldRebuild(last_, next, nodeId_);
  // Updated even without a redraw, so the next change is compared with the latest state.
  last_ = next;
  if (redraw) rebuild(next);
}

void PropertyStatsHeader::rebuild(const CatalogueCounts& state) {
  chips_ = headerChipsFor(state, nodeId_);
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater waits for the event loop; hiding first keeps the old chips from showing beside
      // the new ones.
      w->hide();
      w->deleteLater();
    }
    // takeAt hands over the layout item, which must be deleted apart from its widget. The trailing
    // stretch has no widget, so only its item goes.
    delete item;
  }
  for (const auto& c : chips_) {
    auto* chip = new StatCard({.item = StatItem{c.label, c.tooltip, c.icon, c.color}, .value = c.value, .isLoading = c.loading});
    chip->setToolTip(c.tooltip);
    row_->addWidget(chip);
  }
  row_->addStretch(1);
  const int target = chips_.empty() ? 0 : sizeHint().height();
  if (isVisible()) {
    // Stopped first, so a new target starts from the height reached so far instead of jumping. A
    // header not on screen skips the animation and takes its height directly.
    size_->stop();
    size_->setStartValue(height());
    size_->setEndValue(target);
    size_->start();
  } else {
    setFixedHeight(target);
  }
}

QSize PropertyStatsHeader::sizeHint() const {
  int h = 0;
  for (int i = 0; i < row_->count(); ++i)
    if (QWidget* w = row_->itemAt(i)->widget()) h = std::max(h, w->sizeHint().height());
  // The tallest chip plus the box layout's 8 above and 8 below, and 4 more: chips 60 high give 80.
  return {QWidget::sizeHint().width(), h + 16 + 4};
}

}  // namespace tenvora
