/*
 * Shows two sets of counts as rounded cards, each a stack of pages of which one is visible. New
 * data is turned into an array of counts, checked for being empty, paired with a fixed table of
 * colours, caption keys and icons, and handed to the ring before the chart page is brought
 * forward. The same table feeds the legend below the ring, so both use the same colours. Captions
 * are stored as keys and translated while painting.
 */
#include "features/finance/presentation/dashboard/OverviewCards.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/l10n/Translate.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"
#include "features/finance/presentation/dashboard/OccupancyRing.h"

namespace tenvora {
namespace {

// Equal to the ring's own minimum height.
constexpr int kChartHeight = 268;

struct LegendEntry {
  QColor color;
  QString key;
  UiIcon icon;
};

// A centred row of icons in the slices' colours and captions that wraps onto more lines rather than cut them.
class Legend : public QWidget {
 public:
  static constexpr int kLineHeight = 24;
  static constexpr int kSpacing = 16;
  static constexpr int kRunSpacing = 8;
  static constexpr int kIcon = 16;
  static constexpr int kDot = kIcon + 6;  // the icon and its gap to the caption

  explicit Legend(std::vector<LegendEntry> entries, QWidget* parent = nullptr) : QWidget(parent), entries_(std::move(entries)) {
    ensureControlAssets();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const int lines = int(runs(width).size());
    // No entries still take one line's height; two lines take 2 * 24 + 8 = 56.
    return std::max(1, lines) * kLineHeight + std::max(0, lines - 1) * kRunSpacing;
  }
  QSize sizeHint() const override {
    double total = 0;
    for (size_t i = 0; i < entries_.size(); ++i) total += entryWidth(i) + (i > 0 ? kSpacing : 0);
    // Rounded up, since a width cut down to a whole number would push the last entry onto a second
    // line.
    return {int(std::ceil(total)), kLineHeight};
  }
  // A minimum width of 0 lets a layout make the legend narrower than one line, at which point the
  // wrapping takes over.
  QSize minimumSizeHint() const override { return {0, kLineHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(legendFont());
    double y = 0;
    // The same runs() serves heightForWidth(), so the rows drawn match the height asked for at
    // this width.
    for (const auto& run : runs(width())) {
      double used = 0;
      for (size_t i : run) used += entryWidth(i) + (i != run.front() ? kSpacing : 0);
      // A run wider than the widget starts at the left edge rather than at a negative x.
      double x = std::max(0.0, (width() - used) / 2);
      for (size_t i : run) {
        paintIcon(p, QRectF(x, y + (kLineHeight - kIcon) / 2.0, kIcon, kIcon), entries_[i].icon,
                  entries_[i].color);
        const QString caption = translate(entries_[i].key);
        p.setPen(theme().onSurface);
        p.drawText(QRectF(x + kDot, y, entryWidth(i) - kDot, kLineHeight), Qt::AlignVCenter, caption);
        x += entryWidth(i) + kSpacing;
      }
      y += kLineHeight + kRunSpacing;
    }
  }

 private:
  static QFont legendFont() { return appFont(13, 500); }
  double entryWidth(size_t i) const {
    // The 2 extra pixels make the caption's rectangle slightly wider than its measured text.
    return kDot + QFontMetricsF(legendFont()).horizontalAdvance(translate(entries_[i].key)) + 2;
  }
  // Fills lines greedily with entry indices; x is the width used on the current line. Entries of
  // 80, 80 and 80 in a width of 200 give two lines: the second ends at 80 + 16 + 80 = 176, and the
  // third would end at 272. An entry wider than the whole width gets a line of its own.
  std::vector<std::vector<size_t>> runs(int width) const {
    std::vector<std::vector<size_t>> out;
    double x = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const double w = entryWidth(i);
      if (out.empty() || (x > 0 && x + kSpacing + w > width)) {
        out.push_back({});
        x = 0;
      } else {
        x += kSpacing;
      }
      out.back().push_back(i);
      x += w;
    }
    return out;
  }

  std::vector<LegendEntry> entries_;
};

QWidget* emptyText(const QString& key, QWidget* parent) {
  auto* t = new TextView(QString(), appFont(16), [] { return theme().onSurface; }, parent);
  t->setTextKey(key);
  t->setAlignment(Qt::AlignCenter);
  t->setFixedHeight(kChartHeight);
  return t;
}

// Has to be called from w's own paint event, as Qt allows painting on a widget only there.
void paintCard(QWidget* w) {
  QPainter p(w);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(surfaceColorOf());
  p.drawRoundedRect(QRectF(w->rect()), 24, 24);
}

// The order is a contract with setState(), whose counts array is matched to these rows by
// position; a row added or moved here needs the same change there. The table is built once, on
// first use.
const std::vector<LegendEntry>& propertySlices() {
  static const std::vector<LegendEntry> slices = {{QColor(0x795548), "site", icons::levelHome()},
                                                  {QColor(0x3F51B5), "building", icons::levelBuilding()},
                                                  {QColor(0x607D8B), "floor", icons::levelFloor()},
                                                  {QColor(0x009688), "room", icons::levelRoom()},
                                                  {QColor(0x00BCD4), "tenants", icons::people()}};
  return slices;
}

const std::vector<LegendEntry>& roomSlices() {
  static const std::vector<LegendEntry> slices = {{QColor(0x42A5F5), "leased", icons::account()},
                                                  {QColor(0xBDBDBD), "vacant", icons::levelRoom()},
                                                  {QColor(0xCDDC39), "pending", icons::timer()}};
  return slices;
}

// The card's "no data" page: its text centred at the chart's height.
QWidget* emptyPage(const QString& key, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* e = new QVBoxLayout(page);
  e->setContentsMargins(0, 0, 0, 0);
  e->addWidget(emptyText(key, page));
  return page;
}

// The card's chart page: the ring above its legend.
QWidget* ringPage(OccupancyRing*& ring, const std::vector<LegendEntry>& slices, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* c = new QVBoxLayout(page);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(16);
  ring = new OccupancyRing(page);
  c->addWidget(ring);
  c->addWidget(new Legend(slices, page));
  return page;
}

// counts is a bare pointer, so it must hold at least as many values as the table has rows.
std::vector<ChartSlice> slicesOf(const std::vector<LegendEntry>& table, const int* counts) {
  std::vector<ChartSlice> out;
  for (size_t i = 0; i < table.size(); ++i) out.push_back({table[i].color, counts[i], table[i].key});
  return out;
}

}  // namespace

PropertiesOverviewCard::PropertiesOverviewCard(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  stack_ = new QStackedLayout;
  outer->addLayout(stack_);

  loading_ = new QWidget(this);
  // 280 less the outer layout's margins of 8 above and 8 below.
  loading_->setFixedHeight(280 - 16);
  auto* l = new QVBoxLayout(loading_);
  l->addWidget(new LoadingAnimation(140, loading_), 0, Qt::AlignCenter);
  stack_->addWidget(loading_);

  empty_ = emptyPage("noPropertyData", this);
  stack_->addWidget(empty_);

  chart_ = ringPage(ring_, propertySlices(), this);
  ring_->setBadgeStyle(surfaceColorOf(), 0.2);
  // The callback reads units_ and the theme at each painting, so a new total or theme needs just a
  // repaint, not a new callback.
  ring_->setCentre([this](QPainter& p, const QRectF& hole) {
    const QColor primary = theme().primaryColor;
    p.setPen(primary);
    p.setFont(appFont(20, 700));
    p.drawText(QRectF(hole.left(), hole.top() + 18, hole.width(), 28), Qt::AlignCenter, QString::number(units_));
    p.setPen(withOpacity(theme().onSurface, 0.6));
    p.setFont(appFont(14));
    p.drawText(QRectF(hole.left(), hole.top() + 48, hole.width(), 22), Qt::AlignCenter,
               translate(units_ == 1 ? "unit" : "units"));
    paintIcon(p, QRectF(hole.center().x() - 10, hole.top() + 2, 20, 20), icons::building(), primary);
  });
  stack_->addWidget(chart_);
  stack_->setCurrentWidget(loading_);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void PropertiesOverviewCard::setState(const TotalSummaryState& state) {
  if (std::holds_alternative<TotalSummaryInitial>(state) || std::holds_alternative<TotalSummaryLoading>(state)) {
    stack_->setCurrentWidget(loading_);
    return;
  }
  // A state that is neither waiting nor loaded keeps this default-constructed model and takes the
  // same path as real counts.
  SummaryCountTotalModel m;
  if (const auto* loaded = std::get_if<TotalSummaryLoaded>(&state)) m = loaded->model;
  const int counts[] = {std::max(0, m.totalSites), std::max(0, m.totalBuildings), std::max(0, m.totalFloors),
                        std::max(0, m.totalRooms), std::max(0, m.totalTenants)};
  // Tenants are not units, but they do count against the empty page: 1 site, 2 buildings, 4
  // floors, 10 rooms and 7 tenants make 17 units, while 3 tenants alone show the chart with 0 in
  // the centre. units_ is set before the ring is updated because the centre prints it.
  units_ = counts[0] + counts[1] + counts[2] + counts[3];
  if (units_ + counts[4] < 1) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  ring_->setSlices(slicesOf(propertySlices(), counts));
  stack_->setCurrentWidget(chart_);
}

bool PropertiesOverviewCard::isLoadingShown() const { return stack_->currentWidget() == loading_; }
bool PropertiesOverviewCard::isEmptyShown() const { return stack_->currentWidget() == empty_; }
void PropertiesOverviewCard::paintEvent(QPaintEvent*) { paintCard(this); }

RoomsOverviewCard::RoomsOverviewCard(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  stack_ = new QStackedLayout;
  outer->addLayout(stack_);
  empty_ = emptyPage("noRoomData", this);
  stack_->addWidget(empty_);
  chart_ = ringPage(ring_, roomSlices(), this);
  ring_->setBadgeStyle(theme().card, 0.1);
  stack_->addWidget(chart_);
  // With no loading page here, the card shows its "no data" text until setTotals() brings a count.
  stack_->setCurrentWidget(empty_);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void RoomsOverviewCard::setTotals(const DashboardTotals& t) {
  // Same order as the rows of roomSlices(). When the sum is below 1 the ring is left untouched
  // behind the empty page and keeps its earlier slices.
  const int counts[] = {t.leasedRooms, t.vacantRooms, t.pendingRooms};
  if (counts[0] + counts[1] + counts[2] < 1) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  ring_->setSlices(slicesOf(roomSlices(), counts));
  stack_->setCurrentWidget(chart_);
}

bool RoomsOverviewCard::isEmptyShown() const { return stack_->currentWidget() == empty_; }
void RoomsOverviewCard::paintEvent(QPaintEvent*) { paintCard(this); }

}  // namespace tenvora
