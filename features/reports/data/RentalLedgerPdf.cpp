/*
 * Draws a rental ledger PDF in which each contract starts on its own page with a header, summary,
 * money cards, payment table and, where there are any, expenses. buildRentalLedgerPdf looks up the
 * facts and cycle rows of a contract and passes them to the helpers, which return blocks for one
 * shared body list. Payment rows are not built at that point: the table keeps the cycle rows and a
 * function that makes a row on request while the document is rendered. A DateTexts cache is shared
 * by the payment tables of all contracts.
 */
#include "features/reports/data/RentalLedgerPdf.h"

#include <map>

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "core/pdf/PdfAmount.h"
#include "core/pdf/PdfDocument.h"
#include "core/pdf/PdfFonts.h"
#include "features/reports/domain/LedgerFacts.h"

namespace tenvora {
namespace {

struct LedgerStyles {
  PdfTextStyle body, bar, expenseBar, headerBase, caption;
};

const QColor kDark("#2C3E50"), kBlue("#3498DB"), kLines("#E9ECEF"), kSecondary("#6C757D"), kGreen("#28A745"),
    kYellow("#FFC107"), kRed("#E74C3C"), kOrange("#F39C12"), kNet("#27AE60"), kCaption("#616161");

PdfBlock summaryLine(const QString& key, const QString& value, const LedgerStyles& s) {
  return pdfColumn({pdfRow({naturalItem(pdfText(translate(key) + ":", s.caption)), flexItem(pdfText(value, s.body))}, 5,
                           PdfCross::center),
                    pdfGap(4)});
}

// Two columns at 60 and 40 percent: property, owner and tenant on the left, dates and payment
// progress on the right. The wider share goes to the left because property paths and names can be
// long.
PdfBlock contractSummary(const Contract& contract, const ContractFacts& facts, const std::vector<LedgerCycleRow>& rows,
                         const LedgerStyles& s) {
  std::vector<PdfBlock> left{summaryLine("property", facts.propertyPath.isEmpty() ? QStringLiteral("N/A") : facts.propertyPath, s)};
  if (!facts.owners.empty()) {
    // One owner is shown: the first one marked primary, or the first in the list when none is
    // marked. The list is known to be non-empty here, which front() requires.
    const PropertyOwner* chosen = &facts.owners.front();
    for (const PropertyOwner& o : facts.owners)
      if (o.isPrimary) {
        chosen = &o;
        break;
      }
    left.push_back(summaryLine("owner", QString::fromStdString(chosen->name), s));
  }
  left.push_back(summaryLine("tenant", facts.tenantName, s));
  const DateTime start = contract.contractStartDate.value_or(DateTime());
  int paid = 0;
  // The comparison counts as 1 or 0, so the sum is the number of paid cycles. With 4 of 12 cycles
  // paid, the payments line reads "4 / 12" followed by the word for terms.
  for (const LedgerCycleRow& r : rows) paid += r.status == LedgerCycleRow::Status::paid;
  std::vector<PdfBlock> right{
      summaryLine("startDate", formatAppDate(start), s),
      summaryLine("endDate", formatAppDate(contract.contractEndDate.value_or(start)), s),
      summaryLine("contractDuration", QString::number(facts.durationMonths) + " " + translate("months"), s),
      summaryLine("payments", QString::number(paid) + " / " + QString::number(rows.size()) + " " + translate("terms"), s)};
  return pdfRow({flexItem(pdfColumn(std::move(left)), 0.6), flexItem(pdfColumn(std::move(right)), 0.4)}, 10);
}

// The accent colours the card and amountColor the figure. They are separate so that net income can
// have a coloured figure while the other cards keep the dark one.
PdfBlock card(const QString& key, double amount, const QColor& accent, const QColor& amountColor, const PdfMoney& money,
              const LedgerStyles& s) {
  return reportSummaryCard(translate(key), formatPdfAmount(money.code, amount), accent, s.body.withColor(kDark),
                           s.body.withColor(amountColor).withSize(14).withBold(), 5);
}

// Every table of a ledger is made twice (measured, then drawn) and contracts share due dates: each
// date is written out once per document.
class DateTexts {
 public:
  // The returned reference stays valid while later dates are added, because a std::map does not
  // move its entries; a row may thus hold two of these texts at once.
  const QString& operator()(const DateTime& date) {
    // A date's text names its calendar day only.
    const int key = date.year() * 10000 + date.month() * 100 + date.day();
    auto it = texts_.find(key);
    if (it == texts_.end()) it = texts_.emplace(key, formatAppDate(date)).first;
    return it->second;
  }

 private:
  // Lives as long as one document build. The texts depend on the calendar in use when they were
  // first made, so a cache kept across builds could return outdated ones.
  std::map<int, QString> texts_;
};

// Rows and dates arrive as shared pointers because the table outlives this function and asks for
// its rows later.
PdfBlock paymentTable(std::shared_ptr<const std::vector<LedgerCycleRow>> rows, const PdfMoney& money,
                      const LedgerStyles& s, std::shared_ptr<DateTexts> dates) {
  PdfTableRow header{{}, kDark};
  for (const char* key : {"numberColumn", "dueDate", "actualPaidDate", "amount", "cycle", "status"})
    header.cells.push_back(pdfHeaderCell(translate(key), s.bar));
  const PdfTextStyle body = s.body, paidStyle = s.body.withBold().withColor(kGreen),
                     overdueStyle = s.body.withBold().withColor(kRed), dueStyle = s.body.withBold().withColor(kYellow);
  // Captures copies, not references: the styles and the money settings must still exist when the
  // renderer calls this, long after paymentTable has returned. The result depends only on the
  // index, so measuring and drawing a row give the same content.
  auto makeRow = [rows, money, body, paidStyle, overdueStyle, dueStyle, dates](int i) -> PdfTableRow {
    const LedgerCycleRow& r = (*rows)[size_t(i)];
    const bool paid = r.status == LedgerCycleRow::Status::paid;
    // A paid cycle shows what was paid, or zero if no amount is recorded; other cycles show the
    // expected rent.
    const double amount = paid ? r.paidAmount.value_or(0) : r.expectedAmount;
    // Paid is green and overdue red; a cycle in any other state falls through to yellow.
    const PdfTextStyle& statusStyle = paid ? paidStyle : r.status == LedgerCycleRow::Status::overdue ? overdueStyle : dueStyle;
    return {{pdfTextCell(QString::number(i + 1), body, PdfAlign::center),
             pdfTextCell((*dates)(r.dueDate), body, PdfAlign::center),
             pdfTextCell(r.paidDate ? (*dates)(*r.paidDate) : QStringLiteral("-"), body, PdfAlign::center),
             pdfTextCell(formatPdfAmount(money.code, amount), body, PdfAlign::right),
             pdfTextCell(QString::number(r.months), body, PdfAlign::center),
             pdfTextCell(r.statusText, statusStyle, PdfAlign::center)},
            stripeFill(size_t(i))};
  };
  // The widths are shares of the table: they add up to 8.7, so the number column with 0.7 gets
  // about 8 percent. The row count is fixed here, and rows are then fetched by index from 0.
  return std::make_shared<PdfTable>(std::vector<PdfColumnWidth>{{false, 0.7}, {false, 2}, {false, 2}, {false, 1.5}, {false, 1}, {false, 1.5}},
                                    std::vector<PdfTableRow>{std::move(header)}, int(rows->size()), std::move(makeRow),
                                    pdfTableBorder(kLines));
}

std::vector<PdfBlock> expenseSection(const ContractFacts& facts, const PdfMoney& money, const LedgerStyles& s) {
  // With no expenses of either kind the whole section is left out, including its bar and totals.
  if (facts.resolvedExpenses.empty() && facts.pendingExpenses.empty()) return {};
  std::vector<PdfTableRow> table;
  PdfTableRow header{{}, kDark};
  for (const char* key : {"description", "price", "resolvedDate", "status"})
    header.cells.push_back(pdfHeaderCell(translate(key), s.bar));
  table.push_back(std::move(header));
  // Counts over both lists so that the stripes go on without a break: after three resolved rows at
  // positions 0 to 2, the first pending row is number 3.
  size_t position = 0;
  auto addRows = [&](const std::vector<const PropertyLog*>& logs, bool resolved) {
    for (const PropertyLog* log : logs) {
      table.push_back({{pdfTextCell(QString::fromStdString(log->title.value_or("")), s.body),
                        pdfTextCell(log->amount ? formatPdfAmount(money.code, *log->amount) : QStringLiteral("-"),
                                    s.body, PdfAlign::right),
                        pdfTextCell(log->resolvedAt ? formatAppDate(*log->resolvedAt) : QStringLiteral("-"), s.body,
                                    PdfAlign::center),
                        pdfTextCell(translate(resolved ? "resolved" : "pending"),
                                    s.body.withBold().withColor(resolved ? kGreen : kYellow), PdfAlign::center)},
                       stripeFill(position++)});
    }
  };
  // Resolved expenses come first, matching the order of the totals below the table.
  addRows(facts.resolvedExpenses, true);
  addRows(facts.pendingExpenses, false);
  // Unlike the payment table, this one is given its finished rows; the 1 marks the first of them
  // as the header. The totals come from the facts: 500 resolved and 200 pending give a total
  // expense of 700.
  return {reportSectionBar(translate("propertyExpenses"), kRed, s.expenseBar), pdfGap(8),
          std::make_shared<PdfTable>(std::vector<PdfColumnWidth>{{false, 2.5}, {false, 1.5}, {false, 2}, {false, 1.5}},
                                     std::move(table), pdfTableBorder(kLines), 1),
          reportTotalsBox({{translate("totalResolvedExpenses"), facts.resolvedTotal},
                           {translate("totalUnresolvedExpenses"), facts.pendingTotal},
                           {translate("totalExpense"), facts.resolvedTotal + facts.pendingTotal}},
                          money, s.body),
          pdfGap(10)};
}

}  // namespace

Result<QByteArray> buildRentalLedgerPdf(const ReportRecords& records, const PdfMoney& money, const Clock& clock,
                                        std::optional<int> singleNumber, const PdfAssets& assets,
                                        const PdfPageProgress& progress) {
  const PdfFonts fonts = assets.fonts.isEmpty() ? loadPdfFonts() : loadPdfFonts(assets.fonts);
  LedgerStyles s;
  s.body = pdfTextStyle(fonts, kDark, 9);
  s.bar = pdfTextStyle(fonts, Qt::white, 10, PdfSlant::normal, PdfWeight::bold);
  s.expenseBar = s.bar.withSize(12);
  s.headerBase = pdfTextStyle(fonts, kDark, 20, PdfSlant::normal, PdfWeight::bold);
  s.caption = pdfTextStyle(fonts, kCaption, 10);
  const PropertyMap properties = propertyMapOf(records.properties);
  const ContractRecordIndex index = contractRecordIndexOf(records);
  const DateTime now = clock.now();
  std::vector<PdfBlock> body;
  // Created once outside the loop, so a due date shared by several contracts is formatted a single
  // time.
  const auto dates = std::make_shared<DateTexts>();
  const int count = int(records.contracts.size());
  for (int i = 0; i < count; ++i) {
    const Contract& contract = records.contracts[size_t(i)];
    const ContractFacts facts = contractFacts(contract, index, properties);
    // Held by a shared pointer because the payment table still needs the rows after this pass of
    // the loop has ended. They are const, so the summary and the table read the same unchanged
    // list.
    const auto rows = std::make_shared<const std::vector<LedgerCycleRow>>(
        contractCycleRows(contract, facts.agreement, facts.paidPayments, now));
    // Numbers run down from the count, so the first of three contracts is number 3. The caller's
    // number applies only to a ledger of exactly one contract.
    const int number = singleNumber && count == 1 ? *singleNumber : count - i;
    // Built anew for each contract because it carries the ledger number. If it fails, the whole
    // build stops and no partial document is returned.
    auto header = buildPdfLedgerHeader(translate("rentalLedger"), number, s.headerBase, kSecondary, clock, assets.icon);
    if (!header) return header.failure();
    // Placed before each contract but the first, so the document neither opens nor ends with an
    // empty page.
    if (i > 0) body.push_back(std::make_shared<PdfPageBreak>());
    body.push_back(header.value());
    body.push_back(reportSectionBar(translate("contractSummary"), kBlue, s.bar));
    body.push_back(pdfGap(8));
    body.push_back(contractSummary(contract, facts, *rows, s));
    body.push_back(pdfGap(8));
    body.push_back(reportSectionBar(translate("financialSummary"), kBlue, s.bar));
    body.push_back(pdfGap(8));
    // Stretching makes the two cards in a row equally tall even if one of the labels wraps.
    body.push_back(pdfRow({flexItem(card("totalCollectedRent", facts.collectedRent, kBlue, kDark, money, s)),
                           flexItem(card("totalRentToBeCollected", facts.rentToBeCollected(), kOrange, kDark, money, s))},
                          8, PdfCross::stretch));
    body.push_back(pdfGap(8));
    body.push_back(pdfRow({flexItem(card("totalResolvedExpenses", facts.resolvedTotal, kRed, kDark, money, s)),
                           flexItem(card("netIncome", facts.netIncome(), kNet, kNet, money, s))},
                          8, PdfCross::stretch));
    body.push_back(pdfGap(8));
    body.push_back(reportSectionBar(translate("paymentDetails"), kBlue, s.bar));
    body.push_back(pdfGap(8));
    body.push_back(paymentTable(rows, money, s, dates));
    body.push_back(pdfGap(8));
    // The returned list lives until the loop ends, so its blocks can be moved out; for a contract
    // without expenses it is empty and adds nothing.
    for (PdfBlock& block : expenseSection(facts, money, s)) body.push_back(std::move(block));
  }
  // Without contracts the loop adds no blocks, so a header numbered 0 gives the document something
  // to show.
  if (count == 0) {
    auto header = buildPdfLedgerHeader(translate("rentalLedger"), 0, s.headerBase, kSecondary, clock, assets.icon);
    if (!header) return header.failure();
    body.push_back(header.value());
  }
  // The footer function is called during rendering, when the page total is known, and progress is
  // passed on so the caller can follow the pages.
  return renderPdfDocument(
      body, [&](int page, int pages) { return pdfPageFooter(page, pages, s.body, kSecondary); }, {}, translate("rentalLedger"),
      progress);
}

}  // namespace tenvora
