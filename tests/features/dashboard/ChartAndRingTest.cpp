/*
 * Checks the dashboard's chart data, hover tooltip, occupancy ring and stat card against fixed
 * numbers. The data tests call buildChartSeries and buildSections directly. The widget tests show
 * a real widget, drain the event loop so that layout has run, and then read geometry or send
 * pointer positions. The ring's animations are moved by setting their current time instead of
 * waiting, so the midway values don't depend on the speed of the machine. The chart and ring tests
 * also save pictures, for looking at only: no expectation reads them.
 */
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QLineSeries>
#include <QMouseEvent>

#include "core/calendar/EthiopianDate.h"
#include "features/finance/presentation/dashboard/ChartSeries.h"
#include "features/finance/presentation/dashboard/ExpenseStatCard.h"
#include "features/finance/presentation/dashboard/IncomeExpenseChartCard.h"
#include "features/finance/presentation/dashboard/OccupancyRing.h"
#include "features/finance/presentation/dashboard/OverviewCards.h"
#include "features/finance/presentation/dashboard/PropertyChartSections.h"
#include "tests/features/dashboard/DashboardFixtures.h"
#include "tests/support/CalendarScopes.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

namespace tenvora {
namespace {

// The compact text rounds to whole thousands or millions, while the tooltip keeps one decimal:
// 1520 gives "2K" and "1.5K". Amounts below 1000 are printed as they are, and so is -5000, which
// isn't shortened in spite of its size.
TEST(ChartTextsTest, CompactAndTooltipAmounts) {
  struct Case {
    double amount;
    const char* compact;
    const char* tooltip;
  } cases[] = {{999, "999", "999"},   {1600, "2K", "1.6K"},     {1520, "2K", "1.5K"},
               {640, "640", "640"},   {2'400'000, "2M", "2.4M"}, {-5000, "-5000", "-5000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(compactAmountText(c.amount), c.compact) << c.amount;
    EXPECT_EQ(tooltipAmountText(c.amount), c.tooltip) << c.amount;
  }
}

TEST(ChartSeriesTest, UnresolvedExpensesRiseFromTheirMonthAndTheAxisTopsAtOnePointTwo) {
  const int year = 2025;
  const auto months = calendarMonthsOf(year);
  ExpenseLogs logs;
  // The April log is dated 23:00 on the month's last day, so a month has to run up to the next
  // month's midnight. "later" falls on the first day of the next year and "undated" has no date:
  // both are left out, which gives the total of 300 + 50 = 350.
  logs.unresolved = {test::expenseLog("april", 300, DateTime::local(2025, 4, 30, 23, 0)),
                     test::expenseLog("earlier", 50, DateTime::local(2024, 6, 1)),
                     test::expenseLog("later", 999, DateTime::local(2026, 1, 1)),
                     test::expenseLog("undated", 7, std::nullopt)};
  // A resolved expense belongs to the month of its second date, when it was resolved: it lands at
  // index 1, February, though it was logged in January.
  logs.resolved = {test::expenseLog("paid", 50'000, DateTime::local(2025, 1, 1), DateTime::local(2025, 2, 3))};
  const ChartSeries s = buildChartSeries({}, test::ledgerOf({}, {}), months, year, logs);
  ASSERT_EQ(s.unresolvedData.size(), 12u);
  // unresolvedData is a running total: it stays at 50 up to March, gains April's 300 and then
  // holds 350 to December. unresolvedMonthly holds what each month adds by itself, so May is 0
  // there.
  EXPECT_EQ(s.unresolvedData[2], 50);
  EXPECT_EQ(s.unresolvedData[3], 350);
  EXPECT_EQ(s.unresolvedData[11], 350);
  EXPECT_EQ(s.unresolvedMonthly[0], 50) << "older expenses count whole in the first month";
  EXPECT_EQ(s.unresolvedMonthly[3], 300);
  EXPECT_EQ(s.unresolvedMonthly[4], 0);
  EXPECT_EQ(s.totalUnresolvedValue, 350);
  EXPECT_EQ(s.resolvedExpenseData[1], 50'000);
  // The largest point is the resolved 50,000, and 50,000 x 1.2 = 60,000.
  EXPECT_DOUBLE_EQ(s.maxValue, 60'000);

  const ChartSeries empty = buildChartSeries({}, test::ledgerOf({}, {}), months, year, {});
  // With no data, 1.2 times the largest value would be 0 and the axis would have no height, so it
  // ends at 100 instead.
  EXPECT_EQ(empty.maxValue, 100);
  EXPECT_EQ((empty.totalCollected + empty.totalOutstanding + empty.totalResolvedExpenses), 0.0);
}

TEST(ChartHoverTest, OneTooltipInTheChartListsEveryLinesPointAtTheHoveredMonth) {
  const int year = 2025;
  ExpenseLogs logs;
  logs.unresolved = {test::expenseLog("april", 300, DateTime::local(2025, 4, 30, 23, 0))};
  logs.resolved = {test::expenseLog("paid", 1520, DateTime::local(2025, 1, 1), DateTime::local(2025, 4, 3))};
  const ChartSeries series = buildChartSeries({}, test::ledgerOf({}, {}), calendarMonthsOf(year), year, logs);
  IncomeExpenseChartCard card({});
  card.resize(700, 320);
  card.setSeries(series, 1.0);
  card.show();
  // The chart has to be laid out before positions are mapped below, as they depend on the size of
  // its plot.
  test::drainEvents();

  // April: the resolved 1 520 and the unresolved month's own 300, not the climbing total.
  const auto april = card.tooltipEntries(3);
  // One entry for each of the four lines, in line order: index 2 is the resolved line and index 3
  // the unresolved one.
  ASSERT_EQ(april.size(), 4u);
  EXPECT_EQ(april[0].month, "Apr");
  EXPECT_EQ(april[2].amount, "1.5K");
  EXPECT_EQ(april[3].amount, "300");
  // May adds nothing of its own. The running total would still be 300 there, so this tells the two
  // apart.
  EXPECT_EQ(card.tooltipEntries(4)[3].amount, "0");
  EXPECT_TRUE(card.tooltipEntries(12).empty()) << "a point beyond the months has no entry";

  QLineSeries* line = card.line(2);
  ASSERT_NE(line, nullptr);
  auto* view = card.tooltip()->parentWidget();
  ASSERT_NE(view, nullptr);
  QChart* chart = line->chart();
  // A data value passes through three coordinate systems: mapToPosition gives chart coordinates,
  // mapToScene scene coordinates, and mapFromScene the view's pixels, which hoverAt takes. x = 3
  // is April, counted from 0, and y = 0 lies on the bottom axis.
  const QPoint aprilPoint =
      qobject_cast<QGraphicsView*>(view)->mapFromScene(chart->mapToScene(chart->mapToPosition(QPointF(3, 0))));
  // Four pixels above the point: hovering near it has to be enough.
  card.hoverAt(aprilPoint + QPoint(0, -4));
  EXPECT_TRUE(card.tooltip()->isVisible());
  EXPECT_EQ(card.tooltip()->entries(), april);
  EXPECT_TRUE(card.tooltip()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the points";
  EXPECT_TRUE(view->rect().contains(card.tooltip()->geometry()));
  // April's highest point sits near the plot's top (the axis tops at 1.2 times it): the box covers none of
  // the month's points.
  for (int i = 0; i < 4; ++i) {
    // The resolved 1520 is the largest value, so the axis ends at 1824 and this point sits at five
    // sixths of the plot's height. That leaves little room above it for the box.
    const QPointF value = card.line(i)->at(3);
    const QPoint at = qobject_cast<QGraphicsView*>(view)->mapFromScene(chart->mapToScene(chart->mapToPosition(value)));
    EXPECT_FALSE(card.tooltip()->geometry().contains(at)) << "line " << i;
  }
  card.grab().save(test::renderFolder() + "/chart_hover_tooltip.png");
  // A position outside the chart must take the tooltip away again.
  card.hoverAt(QPoint(-50, -50));
  EXPECT_FALSE(card.tooltip()->isVisible());
}

// Above the point where it fits; else beside it, to the right unless that runs out; always inside the chart.
TEST(ChartHoverTest, WithoutRoomAboveTheTooltipSitsBesideThePointInsideTheChart) {
  QWidget chart;
  chart.resize(400, 300);
  // The parent owns the tooltip and deletes it when the test ends, so there is no delete here.
  auto* tip = new ChartHoverTooltip(&chart);
  // A child counts as visible only while its parent is shown, and isVisible() is checked below.
  chart.show();
  const std::vector<ChartTooltipEntry> entries{{"Apr", "1.5K", Qt::green}, {"Apr", "300", Qt::red},
                                               {"Apr", "2.4M", Qt::blue}, {"Apr", "640", Qt::yellow}};
  enum class Place { above, right, left };
  struct Case {
    const char* what;
    QPoint anchor;
    Place place;
  };
  // The anchors are points in the 400 x 300 chart. At (200, 12) only 12 pixels are free above, so
  // the box goes to the right; at (395, 12) the right side is used up as well, so it goes left. At
  // (398, 280) there is room above, and the box only has to shift left to stay inside.
  for (const Case c : {Case{"middle", {200, 280}, Place::above}, Case{"top", {200, 12}, Place::right},
                       Case{"top right", {395, 12}, Place::left}, Case{"top left corner", {0, 0}, Place::right},
                       Case{"right edge", {398, 280}, Place::above}}) {
    // The same tooltip is used for each row, so its place has to be worked out anew on each call
    // and not carried over from the last anchor.
    tip->showEntries(entries, c.anchor);
    const QRect box = tip->geometry();
    EXPECT_TRUE(tip->isVisible()) << c.what;
    EXPECT_TRUE(chart.rect().contains(box)) << c.what;
    EXPECT_FALSE(box.contains(c.anchor)) << c.what;
    // The comparisons are strict: the box must lie wholly past the anchor on the expected side and
    // may not share its row or column.
    const bool placed = c.place == Place::above   ? box.bottom() < c.anchor.y()
                        : c.place == Place::right ? box.left() > c.anchor.x()
                                                  : box.right() < c.anchor.x();
    EXPECT_TRUE(placed) << c.what << ": " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
  }
}

TEST(ChartSeriesTest, AnEthiopianYearHasThirteenMonthsEndingBeforeTheNewYear) {
  // calendarMonthsOf reads the calendar mode, so the scope has to be open before the call; the
  // same call gives twelve months in Gregorian mode.
  test::CalendarModeScope ethiopian(true);
  const auto months = calendarMonthsOf(2017);
  ASSERT_EQ(months.size(), 13u);
  EXPECT_EQ(months.back(), (EthiopianDate{2017, 13, 1}.toDateTime()));
  ExpenseLogs logs;
  // The 13th month's last day is the day before Meskerem 1, 2018 (11 September 2025).
  logs.unresolved = {test::expenseLog("last", 10, DateTime::local(2025, 9, 10)),
                     test::expenseLog("next", 20, DateTime::local(2025, 9, 11))};
  const ChartSeries s = buildChartSeries({}, test::ledgerOf({}, {}), months, 2017, logs);
  // Index 12 is the 13th month. The 20 logged on New Year's Day belongs to 2018 and is missing
  // from both the month and the year's total.
  EXPECT_EQ(s.unresolvedMonthly[12], 10);
  EXPECT_EQ(s.totalUnresolvedValue, 10);
}

// Runs plain counts through buildSections with no section touched (-1) and returns the drawn
// values, which can differ from the counts.
std::vector<double> shown(const std::vector<int>& counts) {
  std::vector<ChartSlice> slices;
  for (int c : counts) slices.push_back({Qt::red, c, "site"});
  std::vector<double> out;
  for (const auto& s : PropertyChartSections::buildSections(slices, -1)) out.push_back(s.value);
  return out;
}

// A small slice is raised to 1.5 % of the total. For 1000 and 1 the total is 1001, so the 1 is
// drawn as 15.015 and the large slice gives up the 14.015 added, leaving 985.985. Zero counts stay
// 0 and keep their index, and when all the counts are 0 there are no sections.
TEST(RingSectionsTest, SmallSlicesStayVisibleAndTheTotalIsKept) {
  struct Case {
    std::vector<int> counts;
    std::vector<double> expected;
  } cases[] = {{{1000, 0, 0, 1, 0}, {985.985, 0, 0, 15.015, 0}},
               {{0, 5, 0, 0, 0}, {0, 5, 0, 0, 0}},
               {{1, 1, 1}, {1, 1, 1}},
               {{0, 0, 0}, {}}};
  for (const auto& c : cases) {
    const auto got = shown(c.counts);
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << i;
  }
  std::vector<ChartSlice> slices = {{Qt::red, 1000, "site"}, {Qt::blue, 0, "floor"}, {Qt::green, 1, "room"}};
  // Index 2 is the touched slice: its radius grows from 60 to 70 and its badge moves inward to
  // -0.8.
  const auto sections = PropertyChartSections::buildSections(slices, 2);
  EXPECT_EQ(sections[2].radius, 70);
  EXPECT_EQ(sections[2].badgeOffset, -0.8);
  // The section keeps the real count beside its enlarged drawn value, so a label can still say 1.
  EXPECT_EQ(sections[2].count, 1);
  EXPECT_FALSE(sections[1].hasBadge) << "empty slices carry no badge";
  EXPECT_EQ(sections[0].radius, 60);
}

// Sends a mouse move straight to the widget without moving the real pointer. sendEvent delivers
// before it returns, so the caller can read the result at once, and it doesn't take ownership, so
// the event can live on the stack.
void hoverRing(QWidget* w, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
}

TEST(OccupancyRingTest, ASectionChangeMovesRadiusAndBadgeIn150MsAndTheCentreFadesWhileTouched) {
  PropertiesOverviewCard card;
  card.resize(360, 340);
  SummaryCountTotalModel counts;
  counts.totalSites = 2;
  counts.totalBuildings = 3;
  counts.totalRooms = 5;
  counts.totalTenants = 4;
  card.setState(TotalSummaryLoaded{counts});
  card.show();
  test::drainEvents();
  OccupancyRing* ring = card.ring();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->sectionChange()->state(), QAbstractAnimation::Stopped) << "the first drawing shows at once";
  EXPECT_DOUBLE_EQ(ring->centreOpacity(), 1.0);

  // The rooms' section, straight below the centre (sites, buildings, then rooms clockwise from the top).
  const QPointF centre = QRectF(ring->rect()).center();
  QPoint onRooms;
  // Scans a grid below the centre until a point hits section 3. A null QPoint can stand for "not
  // found" because a hit lies at least 60 pixels below the centre and so can't be (0, 0). The
  // break leaves only the inner loop; the outer condition ends the search.
  for (int dy = 60; dy < 110 && onRooms.isNull(); dy += 4)
    for (int dx = -110; dx <= 110; dx += 4)
      if (ring->sectionAt(centre + QPointF(dx, dy)) == 3) {
        onRooms = (centre + QPointF(dx, dy)).toPoint();
        break;
      }
  ASSERT_FALSE(onRooms.isNull());
  hoverRing(ring, onRooms);
  ASSERT_EQ(ring->touchedIndex(), 3);
  ASSERT_EQ(ring->sectionChange()->duration(), 150);
  ASSERT_EQ(ring->centreFade()->duration(), 200);

  // Half of each duration. The checks ask only for values strictly between start and end, so they
  // hold whatever easing curve is used.
  ring->sectionChange()->setCurrentTime(75);
  ring->centreFade()->setCurrentTime(100);
  const RingSection midway = ring->shownSections()[3];
  EXPECT_GT(midway.radius, 60);
  EXPECT_LT(midway.radius, 70);
  EXPECT_GT(midway.badgeOffset, -0.8);
  EXPECT_LT(midway.badgeOffset, 1.2);
  EXPECT_GT(ring->centreOpacity(), 0.0);
  EXPECT_LT(ring->centreOpacity(), 1.0);
  card.grab().save(test::renderFolder() + "/ring_touch_midway.png");

  // At the full duration the end values have to be reached exactly.
  ring->sectionChange()->setCurrentTime(150);
  ring->centreFade()->setCurrentTime(200);
  EXPECT_DOUBLE_EQ(ring->shownSections()[3].radius, 70);
  EXPECT_DOUBLE_EQ(ring->shownSections()[3].badgeOffset, -0.8);
  EXPECT_DOUBLE_EQ(ring->shownSections()[0].radius, 60);
  EXPECT_DOUBLE_EQ(ring->centreOpacity(), 0.0) << "the centre is hidden while a section is touched";
  card.grab().save(test::renderFolder() + "/ring_touched.png");

  // Leaving the ring shrinks the section back and brings the centre in again.
  hoverRing(ring, QPoint(2, 2));
  // (2, 2) is still inside the widget but in its corner, outside the circle, so an ordinary move
  // ends the touch. -1 means that no section is touched.
  EXPECT_EQ(ring->touchedIndex(), -1);
  ring->sectionChange()->setCurrentTime(150);
  ring->centreFade()->setCurrentTime(200);
  EXPECT_DOUBLE_EQ(ring->shownSections()[3].radius, 60);
  EXPECT_DOUBLE_EQ(ring->shownSections()[3].badgeOffset, 1.2);
  EXPECT_DOUBLE_EQ(ring->centreOpacity(), 1.0);
}

TEST(StatCardTest, ACardFirstLaidOutNarrowTakesItsFullHeightOnceWide) {
  QWidget host;
  auto* grid = new QGridLayout(&host);
  auto* card = new ExpenseStatCard({.titleKey = "overdue", .accent = Qt::red, .count = 3}, &host);
  grid->addWidget(card, 0, 0);
  // Narrow, wide and narrow again, so that a height kept from an earlier width would show up in
  // either direction.
  for (int width : {120, 400, 120}) {
    // A height of 10 is too little for the card. The layout's minimum size has to push the host
    // taller, and that works only if the card reports the height it needs at its present width.
    host.resize(width, 10);
    host.show();
    test::drainEvents();
    ASSERT_EQ(card->isCompact(), width == 120);
    EXPECT_GE(card->height(), card->sizeHint().height()) << "the title would be cut off at " << width;
  }
  // Without a count the card must still refuse to be squeezed: its minimum height equals its
  // preferred one.
  card->setCount(std::nullopt);
  test::drainEvents();
  EXPECT_EQ(card->minimumSizeHint().height(), card->sizeHint().height());
}

}  // namespace
}  // namespace tenvora
