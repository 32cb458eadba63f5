/*
 * Turns contract records into a three-sheet workbook and returns its bytes. buildLedgerWorkbook
 * first gathers one ContractBlock per contract, with its facts, cycle rows and ready-made texts,
 * and then passes the same list to three writers, which fill one sheet each from row 0 down. The
 * writers look nothing up in the records; they format what the blocks hold, so the summary and the
 * detail sheet show the same totals. If the book or a sheet can't be created, that failure is
 * returned before any row is written.
 */
#include "features/reports/data/LedgerWorkbook.h"

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "features/reports/data/WorkbookStyles.h"
#include "features/reports/domain/LedgerFacts.h"

namespace tenvora {
namespace {

// The contract member points into the records and the facts hold plain pointers to expense logs,
// so a block must not outlive the call that built it.
struct ContractBlock {
  const Contract* contract;
  QString title;
  ContractFacts facts;
  std::vector<LedgerCycleRow> rows;
  QString ownerText;
  QString duration;
};

XlsxCell label(const char* key) { return XlsxCell::of(translate(key), workbook::bold()); }

void writeSummary(XlsxSheet& sheet, const std::vector<ContractBlock>& blocks) {
  sheet.setColumnWidths({30, 40});
  int row = 0;
  for (const ContractBlock& b : blocks) {
    sheet.writeRow(row++, {XlsxCell::of(b.title + " - " + b.facts.tenantName, workbook::blockTitle()).merged(1)});
    sheet.writeRow(row++, {label("property"), XlsxCell::of(b.facts.propertyPath)});
    sheet.writeRow(row++, {label("tenant"), XlsxCell::of(b.facts.tenantName)});
    // A contract without owners gets no owner line, so a block takes seven or eight rows. That is
    // why the rows are counted as they are written and not placed at fixed offsets.
    if (!b.facts.owners.empty()) sheet.writeRow(row++, {label("owner"), XlsxCell::of(b.ownerText)});
    sheet.writeRow(row++, {label("contractDuration"), XlsxCell::of(b.duration)});
    sheet.writeRow(row++, {label("totalCollectedRent"), XlsxCell::of(b.facts.collectedRent)});
    sheet.writeRow(row++, {label("totalResolvedExpenses"), XlsxCell::of(b.facts.resolvedTotal)});
    sheet.writeRow(row++, {label("totalRevenue"), XlsxCell::of(b.facts.netIncome())});
    // The counter already stands on the next free row, so this leaves two blank rows: a first
    // block with owners fills rows 0 to 7 and the second starts at row 10.
    row += 2;
  }
}

void writeIncome(XlsxSheet& sheet, const std::vector<ContractBlock>& blocks) {
  // Columns 0 to 4 hold payments, column 5 is a narrow gap and columns 6 to 8 hold expenses. The
  // headings, data cells and total row below rely on these positions.
  sheet.setColumnWidths({22, 22, 22, 15, 15, 3, 40, 15, 22});
  int row = 0;
  const XlsxCell empty;
  for (const ContractBlock& b : blocks) {
    sheet.writeRow(row++, {XlsxCell::of(b.title + " - " + b.facts.tenantName + " on " + b.facts.propertyPath,
                                        workbook::contractTitle())
                               .merged(4),
                           empty, empty, empty, empty, empty,
                           XlsxCell::of(translate("resolvedExpenses"), workbook::blockTitle()).merged(8)});
    ++row;
    sheet.writeRow(row++, {label("property"), XlsxCell::of(b.facts.propertyPath).merged(4)});
    sheet.writeRow(row++, {label("tenant"), XlsxCell::of(b.facts.tenantName).merged(4)});
    if (!b.facts.owners.empty()) sheet.writeRow(row++, {label("owner"), XlsxCell::of(b.ownerText).merged(4)});
    sheet.writeRow(row++, {label("contractDuration"), XlsxCell::of(b.duration).merged(4)});
    ++row;
    std::vector<XlsxCell> headings;
    for (const char* key : {"dueDate", "actualPaidDate", "amount", "cycleMonths", "status"})
      headings.push_back(XlsxCell::of(translate(key), workbook::heading()));
    headings.push_back(empty);
    for (const char* key : {"description", "price", "resolvedDate"})
      headings.push_back(XlsxCell::of(translate(key), workbook::heading()));
    sheet.writeRow(row++, headings);
    // Payments and expenses sit side by side without being related row by row, so the longer list
    // sets the count: 3 cycles and 5 expenses give 5 rows, the last two with blank payment cells.
    const size_t data = std::max(b.rows.size(), b.facts.resolvedExpenses.size());
    for (size_t k = 0; k < data; ++k) {
      std::vector<XlsxCell> cells(9);
      if (k < b.rows.size()) {
        const LedgerCycleRow& r = b.rows[k];
        cells[0] = XlsxCell::of(formatAppDate(r.dueDate));
        cells[1] = XlsxCell::of(r.paidDate ? formatAppDate(*r.paidDate) : QStringLiteral("-"));
        // A cycle without a paid amount shows its expected rent, so the sum of this column can
        // differ from the collected total below it.
        cells[2] = XlsxCell::of(r.paidAmount ? *r.paidAmount : r.expectedAmount);
        cells[3] = XlsxCell::of(double(r.months));
        cells[4] = XlsxCell::of(r.statusText);
      }
      if (k < b.facts.resolvedExpenses.size()) {
        const PropertyLog& log = *b.facts.resolvedExpenses[k];
        cells[6] = XlsxCell::of(QString::fromStdString(log.title.value_or("")));
        cells[7] = XlsxCell::of(log.amount.value_or(0));
        cells[8] = XlsxCell::of(formatAppDate(*log.resolvedAt));
      }
      sheet.writeRow(row++, cells);
    }
    // Both totals are taken from the contract facts, not added up from the rows above. Each lands
    // under its amount column, 2 for rent and 7 for expenses.
    sheet.writeRow(row++, {empty, label("total"), XlsxCell::of(b.facts.collectedRent, workbook::bold()), empty, empty,
                           empty, label("total"), XlsxCell::of(b.facts.resolvedTotal, workbook::bold())});
    ++row;
  }
}

// The contracts share one flat table here, so property and tenant are repeated on each row.
// Without pending expenses the sheet holds just its headings.
void writePending(XlsxSheet& sheet, const std::vector<ContractBlock>& blocks) {
  sheet.setColumnWidths({40, 25, 40, 15, 15});
  std::vector<XlsxCell> headings;
  for (const char* key : {"property", "tenant", "description", "price", "status"})
    headings.push_back(XlsxCell::of(translate(key), workbook::heading()));
  sheet.writeRow(0, headings);
  int row = 1;
  const QString pending = translate("pending");
  for (const ContractBlock& b : blocks)
    for (const PropertyLog* log : b.facts.pendingExpenses)
      sheet.writeRow(row++, {XlsxCell::of(b.facts.propertyPath), XlsxCell::of(b.facts.tenantName),
                             XlsxCell::of(QString::fromStdString(log->title.value_or(""))),
                             XlsxCell::of(log->amount.value_or(0)), XlsxCell::of(pending)});
}

}  // namespace

Result<QByteArray> buildLedgerWorkbook(const ReportRecords& records, const Clock& clock, std::optional<int> singleNumber) {
  const PropertyMap properties = propertyMapOf(records.properties);
  const ContractRecordIndex index = contractRecordIndexOf(records);
  const DateTime now = clock.now();
  std::vector<ContractBlock> blocks;
  const int count = int(records.contracts.size());
  for (int i = 0; i < count; ++i) {
    const Contract& c = records.contracts[size_t(i)];
    ContractBlock b{&c, {}, contractFacts(c, index, properties), {}, {}, {}};
    // Numbers count down through the list: three contracts become #3, #2 and #1. A given
    // singleNumber is used only when there is exactly one contract, since it could not number
    // several.
    const int number = singleNumber && count == 1 ? *singleNumber : count - i;
    b.title = translate("contract") + " #" + QString::number(number);
    b.rows = contractCycleRows(c, b.facts.agreement, b.facts.paidPayments, now, LedgerDueWord::pending);
    b.ownerText = ownerSummaryText(b.facts.owners);
    // A contract with no end date shows its start date on both sides of the dash.
    const DateTime start = c.contractStartDate.value_or(DateTime());
    b.duration = formatAppDate(start) + " - " + formatAppDate(c.contractEndDate.value_or(start));
    blocks.push_back(std::move(b));
  }
  auto book = XlsxWorkbook::create();
  if (!book) return book.failure();
  XlsxWorkbook& wb = *book.value();
  auto summary = wb.addSheet(translate("summary"));
  if (!summary) return summary.failure();
  auto income = wb.addSheet(translate("incomeAndExpenses"));
  if (!income) return income.failure();
  auto pending = wb.addSheet(translate("pendingExpenses"));
  if (!pending) return pending.failure();
  writeSummary(*summary.value(), blocks);
  writeIncome(*income.value(), blocks);
  writePending(*pending.value(), blocks);
  wb.setDefaultSheet(summary.value());
  return wb.finish();
}

}  // namespace tenvora
