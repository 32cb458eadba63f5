/*
 * Builds the financial report as a spreadsheet workbook. The rows are collected first; their sums
 * fill a summary sheet, pending expenses and due payments get a sheet when there are any, and
 * month sheets show payments beside resolved expenses. A failure to create the book or to add one
 * of the first sheets is returned at once. The month sheets work on pointers into the collected
 * vectors, which must not change while the sheets are written.
 */
#include "features/reports/data/FinancialReportWorkbook.h"

#include <map>

#include "core/calendar/DateDisplay.h"
#include "core/calendar/PeriodTexts.h"
#include "core/foundation/AppLog.h"
#include "core/l10n/Translate.h"
#include "features/reports/data/WorkbookStyles.h"

namespace tenvora {
namespace {

XlsxCell headingCell(const char* key) { return XlsxCell::of(translate(key), workbook::heading()); }
QString ownerText(const std::optional<QString>& owner) { return owner ? *owner : QStringLiteral("-"); }
// Decides whether a table gets an owner column at all, so that a report without owners has no
// column of dashes. An empty name counts as no owner.
template <class Rows>
bool anyOwner(const Rows& rows) {
  for (const auto& r : rows)
    if (r.ownerName && !r.ownerName->isEmpty()) return true;
  return false;
}

void summarySheet(XlsxSheet& sheet, const ReportPeriod& period, const Clock& clock, double collected, double resolved,
                  double pending) {
  sheet.setColumnWidths({35, 25});
  sheet.writeRow(0, {headingCell("financialSummaryReport").merged(1)});
  sheet.writeRow(1, {XlsxCell::of(translate("reportPeriod")),
                     XlsxCell::of(period.kind == ReportPeriodKind::monthly ? PeriodTexts::monthYearText(period.date)
                                                                           : PeriodTexts::yearText(period.date))});
  sheet.writeRow(2, {XlsxCell::of(translate("generatedOn")), XlsxCell::of(formatAppDate(clock.now()))});
  // Row 3 stays blank to set the amounts apart from the report details above.
  sheet.writeRow(4, {headingCell("incomeAndExpenses").merged(1)});
  // Amounts go in as numbers, not as text with a currency code as in the PDF.
  sheet.writeRow(5, {XlsxCell::of(translate("totalCollectedRent")), XlsxCell::of(collected)});
  sheet.writeRow(6, {XlsxCell::of(translate("totalResolvedExpenses")), XlsxCell::of(resolved)});
  sheet.writeRow(7, {XlsxCell::of(translate("totalPendingExpenses")), XlsxCell::of(pending)});
  sheet.writeRow(8, {XlsxCell::of(translate("netIncome"), workbook::bold()),
                     XlsxCell::of(collected - resolved, workbook::bold())});
}

void pendingSheet(XlsxSheet& sheet, const std::vector<FinancialExpenseRow>& rows) {
  // This one flag governs the widths, the headings and the cells of each row. The three must
  // agree, or values end up under the wrong heading.
  const bool owner = anyOwner(rows);
  sheet.setColumnWidths(owner ? std::vector<double>{35, 25, 40, 15, 15} : std::vector<double>{35, 40, 15, 15});
  std::vector<XlsxCell> head{headingCell("property")};
  if (owner) head.push_back(headingCell("owner"));
  for (const char* key : {"description", "price", "status"}) head.push_back(headingCell(key));
  sheet.writeRow(0, head);
  // Row 0 holds the headings.
  int row = 1;
  for (const auto& r : rows) {
    std::vector<XlsxCell> cells{XlsxCell::of(reportLocationText(r.ancestors))};
    if (owner) cells.push_back(XlsxCell::of(ownerText(r.ownerName)));
    cells.push_back(XlsxCell::of(QString::fromStdString(r.log->title.value_or(""))));
    cells.push_back(XlsxCell::of(r.price));
    cells.push_back(XlsxCell::of(r.status));
    sheet.writeRow(row++, cells);
  }
}

void dueSheet(XlsxSheet& sheet, const std::vector<FinancialDueRow>& rows) {
  // Follows the same owner rule as the pending sheet: six columns with an owner, five without.
  const bool owner = anyOwner(rows);
  sheet.setColumnWidths(owner ? std::vector<double>{35, 25, 25, 20, 15, 15} : std::vector<double>{35, 25, 20, 15, 15});
  std::vector<XlsxCell> head{headingCell("property")};
  if (owner) head.push_back(headingCell("owner"));
  for (const char* key : {"tenant", "dueDate", "amount", "status"}) head.push_back(headingCell(key));
  sheet.writeRow(0, head);
  int row = 1;
  for (const auto& r : rows) {
    std::vector<XlsxCell> cells{XlsxCell::of(reportLocationText(r.ancestors))};
    if (owner) cells.push_back(XlsxCell::of(ownerText(r.ownerName)));
    cells.push_back(XlsxCell::of(reportTenantName(r.tenant)));
    cells.push_back(XlsxCell::of(formatAppDate(r.dueDate)));
    cells.push_back(XlsxCell::of(r.amount));
    cells.push_back(XlsxCell::of(r.status));
    sheet.writeRow(row++, cells);
  }
}

// Fills one sheet with two tables side by side, payments on the left and resolved expenses on the
// right. Each expense passed in must have a resolved date, because it is read without a test.
VoidResult monthSheet(XlsxWorkbook& book, const DateTime& monthDate, const std::vector<const FinancialPaymentRow*>& payments,
                      const std::vector<const FinancialExpenseRow*>& expenses) {
  auto added = book.addSheet(PeriodTexts::monthYearText(monthDate));
  if (!added) return added.failure();
  XlsxSheet& sheet = *added.value();
  // Each side decides on its own owner column, so one table can have it while the other does not.
  bool payOwner = false, expOwner = false;
  for (auto* r : payments) payOwner |= r->ownerName && !r->ownerName->isEmpty();
  for (auto* r : expenses) expOwner |= r->ownerName && !r->ownerName->isEmpty();
  std::vector<double> widths = payOwner ? std::vector<double>{35, 25, 25, 20, 15} : std::vector<double>{35, 25, 20, 15};
  // A narrow empty column separates the tables, and the expenses begin right after it. Payments
  // with an owner take five columns, which puts expStart at 6; without an owner it is 5.
  widths.push_back(3);
  const int expStart = int(widths.size());
  for (double w : expOwner ? std::vector<double>{35, 25, 40, 15, 20} : std::vector<double>{35, 40, 15, 20}) widths.push_back(w);
  sheet.setColumnWidths(widths);
  // The payment columns are property, optional owner, tenant, date and amount, so date and amount
  // are 3 and 4 with an owner and 2 and 3 without. These positions serve the total row and must
  // follow any change to the column order.
  const int payDateCol = payOwner ? 3 : 2, payAmountCol = payDateCol + 1;
  // Counted from expStart in the same way: when both sides have owners, expStart is 6, the
  // description is in column 8 and the price in column 9.
  const int expDescCol = expStart + (expOwner ? 2 : 1), expPriceCol = expDescCol + 1;

  sheet.setCell(0, 0, headingCell("payments"));
  sheet.setCell(0, expStart, headingCell("resolvedExpenses"));
  int col = 0;
  sheet.setCell(1, col++, headingCell("property"));
  if (payOwner) sheet.setCell(1, col++, headingCell("owner"));
  for (const char* key : {"tenant", "paymentDate", "amount"}) sheet.setCell(1, col++, headingCell(key));
  col = expStart;
  sheet.setCell(1, col++, headingCell("property"));
  if (expOwner) sheet.setCell(1, col++, headingCell("owner"));
  for (const char* key : {"description", "price", "resolvedDate"}) sheet.setCell(1, col++, headingCell(key));

  // The longer list sets the number of rows, and the shorter one leaves its cells blank. Three
  // payments and five expenses use rows 2 to 6.
  const size_t count = std::max(payments.size(), expenses.size());
  double paySum = 0, expSum = 0;
  for (size_t i = 0; i < count; ++i) {
    const int row = 2 + int(i);
    if (i < payments.size()) {
      const FinancialPaymentRow& p = *payments[i];
      int c = 0;
      sheet.setCell(row, c++, XlsxCell::of(reportLocationText(p.ancestors)));
      if (payOwner) sheet.setCell(row, c++, XlsxCell::of(ownerText(p.ownerName)));
      sheet.setCell(row, c++, XlsxCell::of(reportTenantName(p.tenant)));
      sheet.setCell(row, c++, XlsxCell::of(formatAppDate(p.paymentDate)));
      sheet.setCell(row, c++, XlsxCell::of(p.amount));
      paySum += p.amount;
    }
    if (i < expenses.size()) {
      const FinancialExpenseRow& e = *expenses[i];
      int c = expStart;
      sheet.setCell(row, c++, XlsxCell::of(reportLocationText(e.ancestors)));
      if (expOwner) sheet.setCell(row, c++, XlsxCell::of(ownerText(e.ownerName)));
      sheet.setCell(row, c++, XlsxCell::of(QString::fromStdString(e.log->title.value_or(""))));
      sheet.setCell(row, c++, XlsxCell::of(e.price));
      sheet.setCell(row, c++, XlsxCell::of(formatAppDate(*e.resolvedDate)));
      expSum += e.price;
    }
  }
  // With five rows the data ends at row 6 and the total goes to row 8, leaving one blank row
  // between.
  const int totalRow = int(count) + 3;  // row (count + 4) counted from 1
  // A side without rows gets no total, where a zero would otherwise stand under bare headings.
  if (!payments.empty()) {
    sheet.setCell(totalRow, payDateCol, XlsxCell::of(translate("total"), workbook::bold()));
    sheet.setCell(totalRow, payAmountCol, XlsxCell::of(paySum, workbook::bold()));
  }
  if (!expenses.empty()) {
    sheet.setCell(totalRow, expDescCol, XlsxCell::of(translate("total"), workbook::bold()));
    sheet.setCell(totalRow, expPriceCol, XlsxCell::of(expSum, workbook::bold()));
  }
  // The writes above are not checked one by one; the sheet is asked once for all of them. The
  // status is taken before abandon(), so that the caller gets the failure that caused it.
  auto status = sheet.status();
  if (!status) sheet.abandon();
  return status;
}

}  // namespace

Result<QByteArray> buildFinancialReportWorkbook(const ReportRecords& records, const ReportPeriod& period, const Clock& clock) {
  const ReportLookups lookups = reportLookupsOf(records);
  const auto payments = collectPaymentRows(period, records, lookups);
  const auto due = collectDueRows(period, records, lookups, clock.now());
  // Collected without the period, so the pending sheet and the pending total cover all records,
  // while the other lists are limited to the period.
  const auto pending = collectPendingExpenseRows(records, lookups);
  const auto resolved = collectResolvedExpenseRows(period, records, lookups);

  auto created = XlsxWorkbook::create();
  if (!created) return created.failure();
  XlsxWorkbook& book = *created.value();
  auto summary = book.addSheet(translate("summary"));
  if (!summary) return summary.failure();
  summarySheet(*summary.value(), period, clock, sumPaymentAmounts(payments), sumExpensePrices(resolved),
               sumExpensePrices(pending));
  book.setDefaultSheet(summary.value());
  if (!pending.empty()) {
    auto sheet = book.addSheet(translate("pendingExpenses"));
    if (!sheet) return sheet.failure();
    pendingSheet(*sheet.value(), pending);
  }
  if (!due.empty()) {
    auto sheet = book.addSheet(translate("duePayments"));
    if (!sheet) return sheet.failure();
    dueSheet(*sheet.value(), due);
  }
  if (period.kind == ReportPeriodKind::monthly) {
    // monthSheet takes lists of pointers so that it can serve both kinds of report. A monthly
    // report gets its sheet even when both lists are empty, with headings only.
    std::vector<const FinancialPaymentRow*> p;
    std::vector<const FinancialExpenseRow*> e;
    for (const auto& r : payments) p.push_back(&r);
    for (const auto& r : resolved) e.push_back(&r);
    if (auto done = monthSheet(book, period.date, p, e); !done) return done.failure();
  } else {
    std::map<int, std::vector<const FinancialPaymentRow*>> payByMonth;
    std::map<int, std::vector<const FinancialExpenseRow*>> expByMonth;
    for (const auto& r : payments) payByMonth[calendarMonthOf(r.paymentDate)].push_back(&r);
    for (const auto& r : resolved) expByMonth[calendarMonthOf(*r.resolvedDate)].push_back(&r);
    const int year = calendarYearOfDate(period.date);
    // Runs to 13 because the Ethiopian calendar has a thirteenth month. In a calendar of twelve,
    // no row falls there and the step is skipped like any other month without rows.
    for (int month = 1; month <= 13; ++month) {
      if (!payByMonth.count(month) && !expByMonth.count(month)) continue;
      // operator[] adds an empty list for a side with no rows in this month, so monthSheet gets
      // two lists either way. The count() test above adds nothing, so skipped months leave the
      // maps as they were.
      const auto done = monthSheet(book, firstDayOfCalendarMonth(year, month), payByMonth[month], expByMonth[month]);
      if (!done) {
        // One broken month ends the month sheets; the workbook so far is still written.
        appLog("Financial workbook: month sheet failed: " + done.failure().message, LogLevel::warning);
        break;
      }
    }
  }
  return book.finish();
}

}  // namespace tenvora
