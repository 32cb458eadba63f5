/*
 * Builds the financial report as PDF bytes. The public function collects payment, due and expense
 * rows, sums them and fills one list of blocks with the header, summary cards, month sections and
 * expense sections, or a no-activity picture; renderPdfDocument turns that list into pages. The
 * tables get a row count and a callback that makes row i from pointers into the collected vectors.
 * Those vectors must therefore stay in place and unchanged until rendering is done.
 */
#include "features/reports/data/FinancialReportPdf.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <numeric>

#include "core/calendar/DateDisplay.h"
#include "core/calendar/PeriodTexts.h"
#include "core/l10n/Translate.h"
#include "core/pdf/PdfAmount.h"
#include "core/pdf/PdfDocument.h"
#include "core/pdf/PdfFonts.h"
#include "features/reports/domain/ReportNames.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares the resource function in the scope
// where it is used; inside tenvora it would refer to a symbol that does not exist.
static void initReportIconResourcesForPdf() { Q_INIT_RESOURCE(ReportIcons); }

namespace tenvora {
namespace {

const QColor kDark("#2C3E50"), kBlue("#3498DB"), kLines("#E9ECEF"), kSecondary("#6C757D"), kGreen("#28A745"),
    kYellow("#FFC107"), kRed("#E74C3C"), kPurple("#673AB7"), kNet("#27AE60"), kLocation("#EAF4FB");

// Base text styles, made once per document from the loaded fonts. The helpers take them as const
// and derive other sizes, weights and colours from them.
struct Styles {
  PdfTextStyle body, bar, largeBar, headerBase;
};

PdfBlock ruledHeading(const QString& text, const PdfTextStyle& style, qreal padding) {
  return pdfBox(pdfText(text, style), {.fill = kLines, .left = {3, kDark}, .padding = {padding, padding, padding, padding}});
}

QImage noActivityIcon() {
  initReportIconResourcesForPdf();
  QSvgRenderer svg(QStringLiteral(":/tenvora/icons/event_none.svg"));
  QImage image(200, 200, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so it is cleared before the tint below relies on its
  // alpha.
  image.fill(Qt::transparent);
  QPainter p(&image);
  svg.render(&p);
  // SourceIn keeps the alpha already drawn and replaces the colour, so the fill tints the icon
  // grey and leaves the background transparent.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(image.rect(), kSecondary);
  p.end();
  return image;
}

// `rows` point into the report's payment rows, which outlive the document.
PdfBlock paymentTable(std::vector<const FinancialPaymentRow*> rows, const PdfMoney& money, const Styles& s) {
  PdfTableRow header{{}, kDark};
  for (const char* key : {"date", "tenant", "property", "amount"}) header.cells.push_back(pdfHeaderCell(translate(key), s.bar));
  // Read before the move below, which leaves `rows` empty.
  const int count = int(rows.size());
  // The callback owns the pointer list and its own copies of money and style, so it still works
  // after this function has returned.
  auto makeRow = [rows = std::move(rows), money, body = s.body](int i) -> PdfTableRow {
    // The property column shows the last node of the chain, which is the one locationKey leaves
    // out, so the heading and the cell complete each other.
    const FinancialPaymentRow& r = *rows[size_t(i)];
    return {{pdfTextCell(formatAppDate(r.paymentDate), body, PdfAlign::center),
             pdfTextCell(reportTenantName(r.tenant), body, PdfAlign::center),
             pdfTextCell(r.ancestors.empty() ? QStringLiteral("N/A") : reportNodeCaption(*r.ancestors.back()), body,
                         PdfAlign::center),
             pdfTextCell(formatPdfAmount(money.code, r.amount), body, PdfAlign::right)},
            stripeFill(size_t(i))};
  };
  PdfTableLines lines;
  lines.horizontal = {0.5, kLines};
  return std::make_shared<PdfTable>(std::vector<PdfColumnWidth>{{true, 90}, {false, 2.5}, {false, 2}, {true, 85}},
                                    std::vector<PdfTableRow>{std::move(header)}, count, std::move(makeRow), lines);
}

// Groups payments by the place that contains the property: the ancestor chain without its last
// node. A chain of building, floor and room gives the text for building and floor. A chain of one
// node or none has no containing place and goes to the general group.
QString locationKey(const FinancialPaymentRow& row) {
  if (row.ancestors.size() < 2) return QStringLiteral("generalProperties");
  return reportLocationText(std::vector<const Property*>(row.ancestors.begin(), row.ancestors.end() - 1));
}

// One month of the report: its payments and the prices of the expenses resolved in it.
struct MonthGroup {
  // Taken from the first payment of the month, or from the first resolved expense when the month
  // has no payment. The month heading is written from it.
  DateTime date;
  std::vector<const FinancialPaymentRow*> payments;
  double resolved = 0;
};

// Months with payments or resolved expenses in calendar order, so the month boxes add up to the net income.
std::vector<MonthGroup> monthGroups(const std::vector<FinancialPaymentRow>& payments,
                                    const std::vector<FinancialExpenseRow>& expenses) {
  // The key is the number of the month without a year, so the rows must lie within one calendar
  // year; the ordered map then yields calendar order.
  std::map<int, MonthGroup> months;
  for (const FinancialPaymentRow& r : payments) {
    MonthGroup& g = months[calendarMonthOf(r.paymentDate)];
    if (g.payments.empty()) g.date = r.paymentDate;
    g.payments.push_back(&r);
  }
  for (const FinancialExpenseRow& e : expenses) {
    // Expenses that are still pending belong to no month and stay out of the monthly totals.
    if (!e.resolvedDate) continue;
    // Payments were handled first, so only a month made up of expenses alone is new here and still
    // needs a date.
    auto [it, added] = months.try_emplace(calendarMonthOf(*e.resolvedDate));
    if (added) it->second.date = *e.resolvedDate;
    it->second.resolved += e.price;
  }
  std::vector<MonthGroup> out;
  out.reserve(months.size());
  for (auto& [month, group] : months) out.push_back(std::move(group));
  return out;
}

// Writes each month as one table per location followed by a totals box. A monthly report already
// names its month in the title, so the month heading appears only in the other kind.
void collectedPayments(std::vector<PdfBlock>& body, const std::vector<MonthGroup>& months, const ReportPeriod& period,
                       const PdfMoney& money, const Styles& s) {
  for (const MonthGroup& month : months) {
    body.push_back(pdfGap(12));
    if (period.kind != ReportPeriodKind::monthly)
      body.push_back(keptWithNext(ruledHeading(PeriodTexts::monthYearText(month.date), s.body.withSize(11).withBold(), 6)));
    std::map<QString, std::vector<const FinancialPaymentRow*>> byLocation;  // ordered by character codes
    for (const FinancialPaymentRow* r : month.payments) byLocation[locationKey(*r)].push_back(r);
    for (const auto& [key, group] : byLocation) {
      QString heading = key;
      // The first payment speaks for its whole location group: the type prefix and the owner line
      // are both read from it. Only a building or site at the root adds its type in front of the
      // location text.
      if (!group.front()->ancestors.empty()) {
        const Property& first = *group.front()->ancestors.front();
        if (first.propertyType == PropertyType::building || first.propertyType == PropertyType::site)
          heading = propertyTypeText(first) + ": " + key;
      }
      std::vector<PdfBlock> lines{pdfText(heading, s.body.withBold().withColor(kDark))};
      if (group.front()->ownerName) {
        lines.push_back(pdfGap(2));
        lines.push_back(pdfRuns({{translate("owner") + ": ", s.body.withSize(8)},
                                 {*group.front()->ownerName, s.body.withSize(8).withBold()}}));
      }
      body.push_back(pdfGap(8));
      // Kept with the table that follows, so that a location box does not end a page on its own.
      body.push_back(keptWithNext(pdfBox(pdfColumn(std::move(lines)), {.fill = kLocation, .radius = 3, .padding = {8, 4, 8, 4}})));
      body.push_back(paymentTable(group, money, s));
    }
    // The start value is 0.0 because accumulate sums in the type of that value; an int would cut
    // off the fraction at each step.
    const double income = std::accumulate(month.payments.begin(), month.payments.end(), 0.0,
                                          [](double sum, const FinancialPaymentRow* r) { return sum + r->amount; });
    // Income of 900 with 250 of resolved expenses gives a net of 650. A month with those expenses
    // and no payments shows -250.
    body.push_back(reportTotalsBox({{translate("income"), income},
                                    {translate("resolvedExpenses"), month.resolved},
                                    {translate("netIncome"), income - month.resolved}},
                                   money, s.body));
    body.push_back(pdfGap(8));
  }
}

// Puts the root's type and name first and then the captions of the lower nodes, as in "type: root
// - A - B". A root without a type gets the general word for property instead.
QString expenseGroupHeading(const std::vector<const Property*>& chain) {
  if (chain.empty()) return QStringLiteral("N/A");
  const Property& root = *chain.front();
  QString text = (root.propertyType ? propertyTypeText(root) : translate("property")) + ": " +
                 QString::fromStdString(root.propertyName);
  if (chain.size() > 1) {
    QStringList rest;
    for (size_t i = 1; i < chain.size(); ++i) rest << reportNodeCaption(*chain[i]);
    text += " - " + rest.join(" - ");
  }
  return text;
}

// Writes one table and one totals box for each property with expenses. Groups form in order of
// first appearance and are then put in order of their location text.
void propertyExpenses(std::vector<PdfBlock>& body, const std::vector<FinancialExpenseRow>& expenses,
                      const ReportLookups& lookups, const PdfMoney& money, const Styles& s) {
  std::vector<std::pair<std::string, std::vector<const FinancialExpenseRow*>>> groups;
  std::unordered_map<std::string, size_t> groupIndex;
  for (const FinancialExpenseRow& e : expenses) {
    // Expenses with an empty chain and those whose property has no id share one group.
    const std::string key = e.ancestors.empty() ? std::string("unknown") : e.ancestors.back()->propertyId.value_or("unknown");
    // groups.size() is evaluated before the push, so a new key stores the position its group is
    // about to take. The first key gets 0 and the second 1; when the first comes up again, the
    // lookup returns 0 and the expense is appended there.
    const auto [it, added] = groupIndex.try_emplace(key, groups.size());
    if (added) groups.push_back({key, {&e}});
    else groups[it->second].second.push_back(&e);
  }
  std::vector<std::pair<QString, size_t>> order;
  for (size_t i = 0; i < groups.size(); ++i)
    order.push_back({reportLocationText(ancestorChain(groups[i].first, lookups.properties)), i});
  // Only pairs of text and index are sorted, so the groups stay where they are. Groups with equal
  // text keep their order of first appearance.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // A row carries its status as translated text, so the sums below compare it with translations of
  // the same keys.
  const QString resolvedText = translate("resolved"), pendingText = translate("pending");
  for (const auto& [text, index] : order) {
    const auto& rows = groups[index].second;
    body.push_back(pdfGap(10));
    body.push_back(keptWithNext(ruledHeading(expenseGroupHeading(ancestorChain(groups[index].first, lookups.properties)),
                                             s.body.withBold().withColor(kDark), 5)));
    PdfTableRow header{{}, kDark};
    for (const char* key : {"description", "price", "date", "status"})
      header.cells.push_back(pdfHeaderCell(translate(key), s.bar));
    double resolved = 0, pending = 0;
    for (const FinancialExpenseRow* r : rows) {
      if (r->status == resolvedText) resolved += r->price;
      else if (r->status == pendingText) pending += r->price;
    }
    // `rows` is captured by copy because the table keeps this callback after the local `groups` is
    // gone. The pointers inside still lead to the caller's expense vector.
    auto makeRow = [rows, money, body = s.body, resolvedStyle = s.body.withBold().withColor(kGreen),
                    pendingStyle = s.body.withBold().withColor(kYellow)](int i) -> PdfTableRow {
      const FinancialExpenseRow& r = *rows[size_t(i)];
      return {{pdfTextCell(QString::fromStdString(r.log->title.value_or("")), body),
               pdfTextCell(formatPdfAmount(money.code, r.price), body, PdfAlign::right),
               pdfTextCell(r.resolvedDate ? formatAppDate(*r.resolvedDate) : QStringLiteral("-"), body, PdfAlign::center),
               pdfTextCell(r.status, r.resolvedDate ? resolvedStyle : pendingStyle, PdfAlign::center)},
              stripeFill(size_t(i))};
    };
    body.push_back(std::make_shared<PdfTable>(std::vector<PdfColumnWidth>{{false, 3.5}, {false, 2}, {false, 2}, {false, 1.5}},
                                              std::vector<PdfTableRow>{std::move(header)}, int(rows.size()),
                                              std::move(makeRow), pdfTableBorder(kLines)));
    body.push_back(reportTotalsBox({{translate("totalResolvedExpenses"), resolved},
                                    {translate("totalUnresolvedExpenses"), pending},
                                    {translate("totalExpense"), resolved + pending}},
                                   money, s.body));
    body.push_back(pdfGap(10));
  }
}

}  // namespace

Result<QByteArray> buildFinancialReportPdf(const ReportRecords& records, const ReportPeriod& period, const PdfMoney& money,
                                           const Clock& clock, const PdfAssets& assets, const PdfPageProgress& progress) {
  // Fonts passed in the assets replace the default set; an empty set means the default is loaded.
  const PdfFonts fonts = assets.fonts.isEmpty() ? loadPdfFonts() : loadPdfFonts(assets.fonts);
  Styles s;
  s.body = pdfTextStyle(fonts, kDark, 9);
  s.bar = pdfTextStyle(fonts, Qt::white, 10, PdfSlant::normal, PdfWeight::bold);
  s.largeBar = s.bar.withSize(12);
  s.headerBase = pdfTextStyle(fonts, kDark, 20, PdfSlant::normal, PdfWeight::bold);

  const ReportLookups lookups = reportLookupsOf(records);
  const auto payments = collectPaymentRows(period, records, lookups);
  // Due rows get no section of their own here. They only help decide whether the period counts as
  // one without activity.
  const auto due = collectDueRows(period, records, lookups, clock.now());
  const auto expenses = collectExpenseRows(period, records, lookups);
  const double collected = sumPaymentAmounts(payments);
  double resolved = 0, pending = 0;
  // The conditional picks the variable to add to: resolved for an expense with a resolved date,
  // pending for one without.
  for (const auto& e : expenses) (e.resolvedDate ? resolved : pending) += e.price;

  const QString title = period.kind == ReportPeriodKind::monthly
                            ? translate("monthlyReport") + " - " + PeriodTexts::monthYearText(period.date)
                            : translate("yearlyReport") + " - " + PeriodTexts::yearText(period.date);
  auto header = buildPdfReportHeader(title, s.headerBase, kSecondary, clock, assets.icon);
  if (!header) return header.failure();

  std::vector<PdfBlock> body{header.value(), reportSectionBar(translate("financialSummary"), kBlue, s.bar), pdfGap(8)};
  auto card = [&](const char* key, double amount, const QColor& accent, const QColor& amountColor) {
    return reportSummaryCard(translate(key), formatPdfAmount(money.code, amount), accent, s.body,
                             s.body.withColor(amountColor).withSize(14).withBold(), 4);
  };
  body.push_back(pdfRow({flexItem(card("totalCollectedRent", collected, kBlue, kDark)),
                         flexItem(card("totalResolvedExpenses", resolved, kRed, kDark)),
                         flexItem(card("totalPendingExpenses", pending, kPurple, kDark))},
                        10, PdfCross::stretch));
  body.push_back(pdfGap(10));
  // Pending expenses are not subtracted: 1000 collected, 300 resolved and 200 pending give a net
  // income of 700.
  body.push_back(card("netIncome", collected - resolved, kNet, kNet));
  body.push_back(pdfGap(10));
  // Empty when the period has neither payments nor resolved expenses; the section bar is then left
  // out too, even if pending expenses follow below.
  if (const auto months = monthGroups(payments, expenses); !months.empty()) {
    body.push_back(reportSectionBar(translate("collectedPayments"), kBlue, s.bar));
    collectedPayments(body, months, period, money, s);
  }
  if (!expenses.empty()) {
    body.push_back(pdfGap(8));
    body.push_back(reportSectionBar(translate("propertyExpenses"), kRed, s.largeBar));
    propertyExpenses(body, expenses, lookups, money, s);
  }
  // All three lists must be empty. A period with nothing but due rents shows the summary cards
  // alone, without this picture.
  if (payments.empty() && due.empty() && expenses.empty()) {
    auto block = pdfColumn({std::make_shared<PdfImage>(noActivityIcon(), 50, 50), pdfGap(10),
                            pdfText(translate("noActivityForThisPeriod"), s.body.withSize(14).withColor(kSecondary),
                                    PdfAlign::center)},
                           PdfCross::center);
    body.push_back(pdfBox(block, {.fixedHeight = 200, .contentPlacement = PdfAlign::center, .centerContentVertically = true}));
  }
  // The footer callback refers to the local styles and the tables point into the local row
  // vectors, so rendering has to happen before this function returns.
  return renderPdfDocument(
      body, [&](int page, int pages) { return pdfPageFooter(page, pages, s.body, kSecondary); }, {}, title, progress);
}

}  // namespace tenvora
