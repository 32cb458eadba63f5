/*
 * Shows a year's money as four lines with shaded areas and dots, under a row of chips with the
 * totals. setSeries() converts the data to the display rate, fills the chips and has
 * rebuildChart() replace the axes and series; a theme change repeats that last step from the
 * stored series. Mouse moves over the plot are caught by an event filter and become a tooltip for
 * the nearest month, while a click on a line or dot reports its month through the callback. Until
 * data arrives a loading page is in front.
 */
#include "features/finance/presentation/dashboard/IncomeExpenseChartCard.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QScatterSeries>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

#include "core/calendar/DateDisplay.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Contrast.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/ChipRowScroll.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/finance/presentation/dashboard/ChartHoverTooltip.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"

namespace tenvora {
namespace {

constexpr int kDotRadius = 4;
constexpr int kDotRing = 2;

// The light tone colours the top of the shade and the tooltip entries, the dark one the foot of
// the shade, the line and the dots.
struct Tone {
  QColor light, dark;
};
// Collected, outstanding, resolved expenses, unresolved: the lines in drawing order.
const Tone kTones[] = {{QColor(0x81C784), QColor(0x43A047)},
                       {QColor(0x64B5F6), QColor(0x1E88E5)},
                       {QColor(0xE57373), QColor(0xE53935)},
                       {QColor(0xB39DDB), QColor(0x673AB7)}};

struct Chip {
  const char* key;
  UiIcon icon;
  QColor tone;
};
// This order differs from that of the lines: expense is second here but third there. The totals in
// setSeries() have to follow this one.
const Chip kChips[] = {{"income", icons::payments(), QColor(0x43A047)},
                       {"expense", icons::payments(), QColor(0xE53935)},
                       {"outstanding", icons::timer(), QColor(0x1E88E5)},
                       {"unresolvedExpenses", icons::warning(), QColor(0x5E35B1)}};

// The index is the drawing order, and whatever is not 0 to 2 gives the unresolved line. The result
// refers into the series passed in, which must outlive its use.
const std::vector<double>& lineData(const ChartSeries& s, int i) {
  switch (i) {
    case 0: return s.collectedData;
    case 1: return s.outstandingData;
    case 2: return s.resolvedExpenseData;
    default: return s.unresolvedData;
  }
}

}  // namespace

IncomeExpenseChartCard::IncomeExpenseChartCard(std::function<void(const DateTime&)> onMonthSelected, QWidget* parent)
    : QWidget(parent), onMonthSelected_(std::move(onMonthSelected)) {
  stack_ = new QStackedLayout(this);
  loading_ = new QWidget(this);
  loading_->setFixedHeight(250);
  auto* l = new QVBoxLayout(loading_);
  l->addWidget(new LoadingAnimation(140, loading_), 0, Qt::AlignCenter);
  stack_->addWidget(loading_);

  content_ = new QWidget(this);
  auto* col = new QVBoxLayout(content_);
  col->setContentsMargins(8, 8, 24, 8);
  col->setSpacing(12);
  auto* chipsArea = new ChipRowScroll([] { return surfaceColorOf(); }, content_);
  chipsArea->setFixedHeight(44);
  auto* chips = new QWidget(chipsArea);
  auto* row = new QHBoxLayout(chips);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  for (const Chip& c : kChips) {
    auto* chip = new QWidget(chips);
    chip->setObjectName("chartChip");
    // The tone itself is too faint on its own tint in either theme: a readable shade of it.
    const auto tint = [tone = c.tone] { return tintedColors(tone, surfaceColorOf()).content; };
    // The selector by object name keeps the fill to the chip itself, so the icon and labels inside
    // do not get a background of their own.
    chip->setStyleSheet(QString("#chartChip { background: %1; border-radius: 12px; }")
                            .arg(withOpacity(c.tone, kTintedFillOpacity).name(QColor::HexArgb)));
    auto* h = new QHBoxLayout(chip);
    h->setContentsMargins(10, 4, 10, 4);
    h->setSpacing(6);
    auto* icon = new IconView(c.icon, 16, tint, chip);
    auto* label = new TextView(QString(), appFont(12, 500), tint, chip);
    label->setTextKey(c.key);
    auto* value = new TextView(QStringLiteral("0"), appFont(13, 700), tint, chip);
    h->addWidget(icon);
    h->addWidget(label);
    h->addWidget(value);
    // Stored in kChips order, which is how setSeries() finds the label for a total.
    chipValues_.push_back(value);
    row->addWidget(chip);
  }
  row->addStretch();
  chipsArea->setWidget(chips);
  col->addWidget(chipsArea);

  chart_ = new QChart;
  chart_->legend()->hide();
  // With the chart and its view both transparent, the rounded surface drawn in paintEvent() shows
  // through.
  chart_->setBackgroundVisible(false);
  chart_->setMargins(QMargins(0, 10, 12, 0));  // room for the top label and the last month
  chart_->layout()->setContentsMargins(0, 0, 0, 0);
  // The view takes ownership of the chart.
  view_ = new QChartView(chart_, content_);
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setFixedHeight(200 + 30);
  view_->setStyleSheet("background: transparent;");
  view_->setFrameShape(QFrame::NoFrame);
  col->addWidget(view_);
  tooltip_ = new ChartHoverTooltip(view_);
  // Without tracking, moves would be reported only while a button is held. The viewport is the
  // widget that receives a graphics view's mouse events, so both tracking and filter go there.
  view_->viewport()->setMouseTracking(true);
  view_->viewport()->installEventFilter(this);
  stack_->addWidget(content_);
  stack_->setCurrentWidget(loading_);
  // Series and axes keep the colours they were built with, so a new theme needs them built again.
  // Before the first data there is nothing to rebuild.
  connect(&UiTheme::instance(), &UiTheme::changed, this, [this] {
    if (!shown_.months.empty()) rebuildChart();
    update();
  });
}

// Only switches the page: the last series stays stored and drawn behind it.
void IncomeExpenseChartCard::showLoading() { stack_->setCurrentWidget(loading_); }
bool IncomeExpenseChartCard::isLoadingShown() const { return stack_->currentWidget() == loading_; }

// With a rate of 2, for example, the lines, axis and chips are all based on the series converted
// by 2. Without a rate the series stays unconverted and the chips show dashes.
void IncomeExpenseChartCard::setSeries(const ChartSeries& series, std::optional<double> rate) {
  hasRate_ = rate.has_value();
  shown_ = rate ? series.converted(*rate) : series;
  // Same order as kChips: income, expense, outstanding, unresolved.
  const double totals[] = {shown_.totalCollected, shown_.totalResolvedExpenses, shown_.totalOutstanding,
                           shown_.totalUnresolvedValue};
  for (size_t i = 0; i < chipValues_.size(); ++i)
    chipValues_[i]->setPlainText(hasRate_ ? compactAmountText(totals[i]) : QStringLiteral("---"));
  rebuildChart();
  stack_->setCurrentWidget(content_);
}

QStringList IncomeExpenseChartCard::chipTexts() const {
  QStringList out;
  for (auto* v : chipValues_) out << v->text();
  return out;
}

// Starts from an empty chart each time. removeAllSeries() deletes the series, but removeAxis()
// hands the axis back to the caller, so it has to be deleted here.
void IncomeExpenseChartCard::rebuildChart() {
  chart_->removeAllSeries();
  for (auto* axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  const int n = int(shown_.months.size());
  // An empty or all-zero year would give an axis without height; 100 stands in, with labels at 0,
  // 20, 40 and so on up to 100.
  const double top = shown_.maxValue > 0 ? shown_.maxValue : 100.0;
  const QColor axisText = withOpacity(theme().onSurface, 0.7);

  // The dots sit on the first and last month and on the zero line: the plot keeps more than a dot's
  // reach of room around its values (a third of a month, a twelfth of the height) so none is cut.
  const double xSpan = std::max(1, n - 1);
  // Twelve months then span -0.35 to 11.35.
  const double xPad = 0.35;
  // A highest value of 1200 gives 100 of room, so the axis runs from -100 to 1300.
  const double yPad = top / 12;
  auto* x = new QCategoryAxis;
  x->setRange(-xPad, xSpan + xPad);
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // A category axis ignores a label it already has, and shortened month names can repeat. Adding i
  // zero-width spaces makes each label distinct without changing how it looks.
  for (int i = 0; i < n; ++i) x->append(monthNameOf(shown_.months[size_t(i)], 2) + QString(i, QChar(0x200B)), i);
  x->setLabelsFont(appFont(10, 500));
  x->setLabelsColor(axisText);
  x->setGridLineVisible(false);
  x->setTruncateLabels(false);
  x->setLineVisible(false);
  auto* y = new QCategoryAxis;
  y->setRange(-yPad, top + yPad);
  y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  const double step = top / 5;
  // Six labels from zero to the top. Neighbouring steps can shorten to the same text, so they get
  // the same invisible suffix as the months.
  for (int i = 0; i <= 5; ++i) y->append(compactAmountText(step * i) + QString(i, QChar(0x200B)), step * i);
  y->setLabelsFont(appFont(12, 600));
  y->setLabelsColor(axisText);
  y->setGridLineVisible(false);
  y->setLineVisible(false);
  // The axes must belong to the chart before a series can be attached to them.
  chart_->addAxis(x, Qt::AlignBottom);
  chart_->addAxis(y, Qt::AlignLeft);

  // Area, line and dots are added per tone, so a later tone lies over the earlier ones.
  for (int i = 0; i < 4; ++i) {
    const Tone& tone = kTones[i];
    const auto& data = lineData(shown_, i);
    auto* upper = new QLineSeries;
    // Values are read without a bounds check: a data list must be at least as long as the list of
    // months.
    for (int k = 0; k < n; ++k) upper->append(k, data[size_t(k)]);
    auto* lower = new QLineSeries;  // the shade ends at zero, not at the room kept below it
    for (int k = 0; k < n; ++k) lower->append(k, 0);
    auto* area = new QAreaSeries(upper, lower);
    upper->setParent(area);  // the area series does not own its lines; removeAllSeries() deletes only the area
    lower->setParent(area);
    // Runs from top to bottom of the area's own bounding box, so the shade fades over its full
    // height whatever the values are.
    QLinearGradient shade(0, 0, 0, 1);
    shade.setCoordinateMode(QGradient::ObjectBoundingMode);
    shade.setColorAt(0, withOpacity(tone.light, 0.3));
    shade.setColorAt(1, withOpacity(tone.dark, 0.1));
    area->setBrush(shade);
    area->setPen(Qt::NoPen);
    chart_->addSeries(area);
    area->attachAxis(x);
    area->attachAxis(y);

    auto* lineSeries = new QLineSeries;
    // line() looks the series up by this name; the unnamed edges of the area are not found by it.
    lineSeries->setObjectName(QString("line%1").arg(i));
    for (int k = 0; k < n; ++k) lineSeries->append(k, data[size_t(k)]);
    QLinearGradient stroke(0, 0, 1, 0);
    stroke.setCoordinateMode(QGradient::ObjectBoundingMode);
    stroke.setColorAt(0, tone.light);
    stroke.setColorAt(1, tone.dark);
    QPen pen(QBrush(stroke), 3);
    pen.setColor(tone.dark);
    lineSeries->setPen(pen);
    lineSeries->setColor(tone.dark);
    chart_->addSeries(lineSeries);
    lineSeries->attachAxis(x);
    lineSeries->attachAxis(y);
    connect(lineSeries, &QXYSeries::clicked, this, [this](const QPointF& p) { tapPoint(p.x()); });

    // Dots of radius 4 in the dark tone inside a white ring of 2.
    auto* dots = new QScatterSeries;
    dots->setObjectName(QString("dots%1").arg(i));
    for (int k = 0; k < n; ++k) dots->append(k, data[size_t(k)]);
    dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    // Gives 10: the ring of 2 reaches 1 to either side of that edge, leaving 8 across for the dot
    // and 12 in total.
    dots->setMarkerSize(2 * kDotRadius + kDotRing);  // the ring's pen is centred on the edge
    dots->setColor(tone.dark);
    dots->setPen(QPen(QColor(Qt::white), kDotRing));
    chart_->addSeries(dots);
    dots->attachAxis(x);
    dots->attachAxis(y);
    connect(dots, &QXYSeries::clicked, this, [this](const QPointF& p) { tapPoint(p.x()); });
  }
  // A tooltip still open would show figures from the series just replaced.
  tooltip_->hide();
}

// Null before the first series is drawn or for an index outside 0 to 3. A rebuild deletes the
// line, so the pointer must not be kept across one.
QLineSeries* IncomeExpenseChartCard::line(int index) const {
  return chart_->findChild<QLineSeries*>(QString("line%1").arg(index));
}

// A month outside the data gives an empty list, which hoverAt() takes as a reason to hide the
// tooltip.
std::vector<ChartTooltipEntry> IncomeExpenseChartCard::tooltipEntries(int month) const {
  if (month < 0 || month >= int(shown_.months.size())) return {};
  std::vector<ChartTooltipEntry> out;
  const QString name = monthNameOf(shown_.months[size_t(month)], 2);
  for (int i = 0; i < 4; ++i) {
    // The unresolved line climbs over the year; its month's own figure is what the user asks about.
    const auto& data = i == 3 ? shown_.unresolvedMonthly : lineData(shown_, i);
    // The light end of the line's colour stays readable on the dark box.
    out.push_back({name, tooltipAmountText(data[size_t(month)]), kTones[i].light});
  }
  return out;
}

void IncomeExpenseChartCard::hoverAt(QPoint viewportPoint) {
  const int n = int(shown_.months.size());
  const QPointF inChart = chart_->mapFromScene(view_->mapToScene(viewportPoint));
  // The plot reacts up to 8 pixels beyond its edges, so a pointer slightly off an outer dot still
  // counts.
  if (n == 0 || !chart_->plotArea().adjusted(-8, -8, 8, 8).contains(inChart)) {
    tooltip_->hide();
    return;
  }
  // Rounds to the nearest month, so 2.6 shows month 3. The margin around the plot can lead past
  // either end, which the empty-list check below catches.
  const int month = int(std::lround(chart_->mapToValue(inChart).x()));
  auto entries = tooltipEntries(month);
  if (entries.empty()) {
    tooltip_->hide();
    return;
  }
  // Beside the month's points, above the highest of them.
  double top = 0;
  // Uses the values as drawn, including the climbing unresolved line, since the tooltip has to
  // clear the dots on screen and not the monthly figure it prints.
  for (int i = 0; i < 4; ++i) top = std::max(top, lineData(shown_, i)[size_t(month)]);
  const QPointF highest = chart_->mapToPosition(QPointF(month, top));
  const QPoint anchor = view_->mapFromScene(chart_->mapToScene(highest));
  tooltip_->showEntries(std::move(entries), anchor);
}

// Only watches: the event is passed on, so the chart still gets its clicks.
bool IncomeExpenseChartCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport()) {
    if (event->type() == QEvent::MouseMove) hoverAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave) tooltip_->hide();
  }
  return QWidget::eventFilter(watched, event);
}

void IncomeExpenseChartCard::tapPoint(double x) {
  // Cuts toward zero: a click on a line at 4.6 gives month 4, and one at -0.3 still gives month 0.
  // A dot reports its exact position.
  const int k = int(x);
  if (k < 0 || k >= int(shown_.months.size())) return;
  if (onMonthSelected_) onMonthSelected_(shown_.months[size_t(k)]);
}

// Takes out the zero-width spaces that rebuildChart() added, so callers get the text as it is
// read. Empty before the first series.
QStringList IncomeExpenseChartCard::leftAxisLabels() const {
  QStringList out;
  for (auto* a : chart_->axes(Qt::Vertical))
    if (auto* c = qobject_cast<QCategoryAxis*>(a))
      for (const auto& l : c->categoriesLabels()) out << QString(l).remove(QChar(0x200B));
  return out;
}

QStringList IncomeExpenseChartCard::bottomAxisLabels() const {
  QStringList out;
  for (auto* a : chart_->axes(Qt::Horizontal))
    if (auto* c = qobject_cast<QCategoryAxis*>(a))
      for (const auto& l : c->categoriesLabels()) out << QString(l).remove(QChar(0x200B));
  return out;
}

void IncomeExpenseChartCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(surfaceColorOf());
  // The corner radius follows the page in front, 16 while loading and 24 with the chart.
  p.drawRoundedRect(QRectF(rect()), isLoadingShown() ? 16 : 24, isLoadingShown() ? 16 : 24);
}

}  // namespace tenvora
