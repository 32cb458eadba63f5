// Where the payments tables put their cells and how the collection cards lay out their contract groups.
#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "features/payments/presentation/PaymentsTable.h"
#include "features/reminders/presentation/page/ContractHistoryGroup.h"
#include "tests/features/payments/WidgetFixture.h"
#include "tests/support/DisplayFormatter.h"

using namespace tenvora;

namespace {

class LayoutBands : public test::WidgetFixture {};

// The horizontal extent of each of a row's cells, in the table's coordinates.
std::vector<std::pair<int, int>> cellSpans(QWidget* row, QWidget* table) {
  // Each pair is the left edge and the edge just past the right: a cell at 100 that is 50 wide
  // gives 100 and 150. Layout items without a widget, such as spacers, are skipped, so indexes
  // count cells and not layout items. A row without a layout gives an empty list.
  std::vector<std::pair<int, int>> spans;
  for (int i = 0; row->layout() && i < row->layout()->count(); ++i) {
    QWidget* cell = row->layout()->itemAt(i)->widget();
    if (!cell) continue;
    const int left = cell->mapTo(table, QPoint(0, 0)).x();
    spans.push_back({left, left + cell->width()});
  }
  return spans;
}

// The middle of the text a label draws, across, in the table's coordinates.
int textMiddle(const QLabel* label, const QWidget* table) {
  const QRect r = label->contentsRect();
  // The width comes from the font metrics and is capped at the label's width, so a text too long
  // for its label counts as filling it.
  const int w = std::min(r.width(), label->fontMetrics().horizontalAdvance(label->text()));
  int left = r.left();
  // With contents from 0 to 99 and a text 40 wide, centring puts the left edge at 30 and the
  // middle at 50. Right alignment gives 99 + 1 - 40 = 60 and a middle of 80; the 1 is there
  // because QRect::right() is the last pixel inside.
  if (label->alignment() & Qt::AlignHCenter) left += (r.width() - w) / 2;
  else if (label->alignment() & Qt::AlignRight) left = r.right() + 1 - w;
  return label->mapTo(table, QPoint(left + w / 2, 0)).x();
}

TEST_F(LayoutBands, EveryCellOfPaidAndExpectedRowsStandsInItsHeadersColumn) {
  const DateTime start = DateTime::local(2025, 11, 1, 0, 0);
  ContractModel contract;
  contract.contractId = "c1";
  contract.contractStartDate = start;
  contract.contractEndDate = addMonths(start, 12);
  std::vector<PaymentModel> rows;
  for (int i = 0; i < 4; ++i) {
    PaymentModel p;
    p.paymentId = "p" + std::to_string(i);
    p.paidForCycle = 1;
    p.paidAmount = 1234567.89;  // a wide figure
    // Rows 0 and 1 get a payment date; rows 2 and 3 stay undated and take an id with the expected
    // prefix, so both kinds of row are measured against one header.
    if (i < 2) p.actualPayedDate = addMonths(start, i);
    else p.paymentId = "expected_c1_" + std::to_string(i);
    rows.push_back(p);
  }
  for (int width : {420, 900}) {
    SCOPED_TRACE(width);
    auto* table = new PaymentsTable({.rows = rows, .contract = contract, .formatAmount = test::displayFormatter(),
                                     .clock = clock},
                                    &window);
    table->setFixedWidth(width);
    table->show();
    test::drainEvents();
    auto* header = table->findChild<PaymentTableHeader*>();
    ASSERT_NE(header, nullptr);
    const auto columns = cellSpans(header, table);
    ASSERT_EQ(columns.size(), 4u);
    // The cycles column has a fixed width and the other three share the rest equally. A pixel of
    // difference is allowed, since the rest need not divide by three.
    EXPECT_EQ(columns[2].second - columns[2].first, kCyclesColumnWidth);
    const int equal = columns[0].second - columns[0].first;
    EXPECT_NEAR(columns[1].second - columns[1].first, equal, 1);
    EXPECT_NEAR(columns[3].second - columns[3].first, equal, 1);
    ASSERT_EQ(table->rowViews().size(), rows.size());
    for (PaymentRow* row : table->rowViews()) {
      const auto cells = cellSpans(row, table);
      ASSERT_EQ(cells.size(), 4u);
      for (size_t i = 0; i < 4; ++i) {
        // A cell may be narrower than its column but must not reach over either edge, even with
        // the wide amount at the 420 width.
        EXPECT_GE(cells[i].first, columns[i].first) << "column " << i;
        EXPECT_LE(cells[i].second, columns[i].second) << "column " << i;
      }
      // What a row draws stands under its header's text, paid or expected: figures, dates and chips centred.
      const char* kind = row->isPaid() ? "paid" : "expected";
      for (size_t i = 0; i < 3; ++i) {
        QWidget* cell = row->layout()->itemAt(int(i))->widget();
        QList<QLabel*> labels = cell->findChildren<QLabel*>();
        // findChildren returns descendants only, so a cell that is itself a label has to be added.
        if (auto* own = qobject_cast<QLabel*>(cell)) labels.prepend(own);
        int drawn = 0;
        for (QLabel* label : labels) {
          // Hidden and blank labels draw nothing and are left out. The count makes sure that a
          // column with nothing drawn fails instead of passing unmeasured.
          if (!label->isVisibleTo(table) || label->text().trimmed().isEmpty()) continue;
          ++drawn;
          const int middle = (columns[i].first + columns[i].second) / 2;
          EXPECT_NEAR(textMiddle(label, table), middle, 3) << kind << " column " << i << " " << label->text().toStdString();
        }
        EXPECT_GE(drawn, 1) << kind << " column " << i;
      }
      // The loop above stops before the fourth column, whose chip is measured by the middle of the
      // whole widget and not by its text.
      const QWidget* chip = row->statusChip();
      EXPECT_NEAR(chip->mapTo(table, QPoint(chip->width() / 2, 0)).x(), (columns[3].first + columns[3].second) / 2, 2) << kind;
    }
    // The window owns the table, so without this the first table would still be there when the
    // second width is laid out.
    delete table;
  }
}

TEST_F(LayoutBands, HistoryGroupsTakeThreeTwoOrOneColumnsAndBuildOncePerBand) {
  std::vector<std::vector<HistoryRow>> groups(5, std::vector<HistoryRow>(1));
  int built = 0;
  // The builder counts every view it makes, and the height callback returns the same 40 that the
  // builder fixes on the view, so the planned and the real heights agree.
  auto* grid = new ContractHistoryGroup(
      groups,
      [&built](const std::vector<HistoryRow>&) {
        ++built;
        auto* view = new QWidget;
        view->setFixedHeight(40);
        return view;
      },
      [](const std::vector<HistoryRow>&) { return 40; }, &window);
  grid->show();
  struct Case {
    int width, columns;
  };
  // The widths stand on both sides of each limit: 600 is the last with one column and 1100 the
  // last with two. The return to 600 checks that the grid also goes back to fewer columns.
  for (const Case c : {Case{600, 1}, Case{601, 2}, Case{1100, 2}, Case{1101, 3}, Case{600, 1}}) {
    SCOPED_TRACE(c.width);
    grid->setFixedWidth(c.width);
    test::drainEvents();
    EXPECT_EQ(grid->columnCount(), c.columns);
    ASSERT_EQ(grid->groupViews().size(), groups.size());
    // View i stands in column i mod n: the same left edge down a column, columns left to right.
    const auto views = grid->groupViews();
    const auto at = [&](size_t i) { return views[i]->mapTo(grid, QPoint(0, 0)); };
    for (size_t i = 0; i < views.size(); ++i) {
      // With three columns, view 4 has 4 mod 3 = 1 and must share its left edge with view 1. The
      // checks below want each first-row view right of its neighbour and each later view below the
      // one a row earlier.
      EXPECT_EQ(at(i).x(), at(i % size_t(c.columns)).x()) << i;
      if (i > 0 && i < size_t(c.columns)) {
        EXPECT_GT(at(i).x(), at(i - 1).x()) << i;
      }
      if (i >= size_t(c.columns)) {
        EXPECT_GT(at(i).y(), at(i - size_t(c.columns)).y()) << i;
      }
    }
  }
  // A resize within a band keeps the views it has.
  const int builds = grid->buildCount();
  // One figure counts the grid's builds, the other the single views made by the callback. The last
  // case left the grid at 600, so the three widths below stay in the one-column band and neither
  // figure may grow.
  const int views = built;
  for (int width : {300, 450, 599}) {
    grid->setFixedWidth(width);
    test::drainEvents();
  }
  EXPECT_EQ(grid->buildCount(), builds);
  EXPECT_EQ(built, views);
  // The builder refers to a local counter, and the window would otherwise keep the grid after that
  // counter is gone.
  delete grid;
}

}  // namespace
