#include "features/reports/data/FinancialReportPdf.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/calendar/DateDisplay.h"
#include "core/calendar/PeriodTexts.h"
#include "core/l10n/Translate.h"
#include "core/pdf/PdfAmount.h"
#include "core/pdf/PdfDocument.h"
#include "core/pdf/PdfFonts.h"

static void initReportIconResourcesForPdf() { Q_INIT_RESOURCE(ReportIcons); }

namespace tenvora {
namespace {

const QColor kDark("#2C3E50"), kBlue("#3498DB"), kLines("#E9ECEF"), kSecondary("#6C757D"), kGreen("#28A745"),
    kYellow("#FFC107"), kRed("#E74C3C"), kPurple("#673AB7"), kNet("#27AE60"), kLocation("#EAF4FB");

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
  image.fill(Qt::transparent);
  QPainter p(&image);
  svg.render(&p);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(image.rect(), kSecondary);
  p.end();
  return image;
}

// `rows` point into the report's payment rows, which outlive the document.
PdfBlock paymentTable(std::vector<const FinancialPaymentRow*> rows, const PdfMoney& money, const Styles& s) {
  PdfTableRow header{{}, kDark};
  for (const char* key : {"date", "tenant", "property", "amount"}) header.cells.push_back(pdfHeaderCell(translate(key), s.bar));
  const int count = int(rows.size());
  auto makeRow = [rows = std::move(rows), money, body = s.body](int i) -> PdfTableRow {
    const FinancialPaymentRow& r = *rows[size_t(i)];
    return {{pdfTextCell(formatAppDate(r.paymentDate), body, PdfAlign::center),
             pdfTextCell(reportTenantName(r.tenant), body, PdfAlign::center),
             pdfTextCell(r.ancestors.empty() ? QStringLiteral("N/A") : reportNodeCaption(*r.ancestors.back()), body,
                         PdfAlign::center),
             pdfTextCell(formatPdfAmount(money.code, money(r.amount)), body, PdfAlign::right)},
            stripeFill(size_t(i))};
  };
  PdfTableLines lines;
  lines.horizontal = {0.5, kLines};
  return std::make_shared<PdfTable>(std::vector<PdfColumnWidth>{{true, 90}, {false, 2.5}, {false, 2}, {true, 85}},
                                    std::vector<PdfTableRow>{std::move(header)}, count, std::move(makeRow), lines);
}

// The month-and-year text of a date, made once per calendar day: rows come in date order.
class MonthTexts {
 public:
  const QString& operator()(const DateTime& date) {
    const int day[3] = {date.year(), date.month(), date.day()};
    if (!text_ || !std::equal(day, day + 3, day_)) {
      std::copy(day, day + 3, day_);
      text_ = PeriodTexts::monthYearText(date);
    }
    return *text_;
  }

 private:
  int day_[3] = {0, 0, 0};
  std::optional<QString> text_;
};

QString locationKey(const FinancialPaymentRow& row) {
  if (row.ancestors.size() < 2) return QStringLiteral("generalProperties");
  return reportLocationText(std::vector<const Property*>(row.ancestors.begin(), row.ancestors.end() - 1));
}

void collectedPayments(std::vector<PdfBlock>& body, const std::vector<FinancialPaymentRow>& payments,
                       const std::vector<FinancialExpenseRow>& expenses, const ReportPeriod& period, const PdfMoney& money,
                       const Styles& s) {
  // Month groups in the order of their first payment (rows come oldest first).
  std::vector<std::pair<QString, std::vector<const FinancialPaymentRow*>>> months;
  QHash<QString, size_t> monthIndex;
  MonthTexts monthOf;
  for (const FinancialPaymentRow& r : payments) {
    const QString& month = monthOf(r.paymentDate);
    if (const auto it = monthIndex.constFind(month); it != monthIndex.constEnd()) {
      months[*it].second.push_back(&r);
      continue;
    }
    monthIndex.insert(month, months.size());
    months.push_back({month, {&r}});
  }
  // Each month's resolved expenses, summed in expense order as the month's box adds them.
  QHash<QString, double> resolvedByMonth;
  for (const FinancialExpenseRow& e : expenses)
    if (e.resolvedDate) resolvedByMonth[monthOf(*e.resolvedDate)] += e.price;
  for (const auto& [month, rows] : months) {
    body.push_back(pdfGap(12));
    if (period.kind != ReportPeriodKind::monthly)
      body.push_back(keptWithNext(ruledHeading(month, s.body.withSize(11).withBold(), 6)));
    std::map<QString, std::vector<const FinancialPaymentRow*>> byLocation;  // ordered by character codes
    for (const FinancialPaymentRow* r : rows) byLocation[locationKey(*r)].push_back(r);
    for (const auto& [key, group] : byLocation) {
      QString heading = key;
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
      body.push_back(keptWithNext(pdfBox(pdfColumn(std::move(lines)), {.fill = kLocation, .radius = 3, .padding = {8, 4, 8, 4}})));
      body.push_back(paymentTable(group, money, s));
    }
    double income = 0;
    for (const FinancialPaymentRow* r : rows) income += r->amount;
    const double resolved = resolvedByMonth.value(month, 0);
    body.push_back(reportTotalsBox({{translate("income"), income},
                                    {translate("resolvedExpenses"), resolved},
                                    {translate("netIncome"), income - resolved}},
                                   money, s.body));
    body.push_back(pdfGap(8));
  }
}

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

void propertyExpenses(std::vector<PdfBlock>& body, const std::vector<FinancialExpenseRow>& expenses,
                      const ReportLookups& lookups, const PdfMoney& money, const Styles& s) {
  std::vector<std::pair<std::string, std::vector<const FinancialExpenseRow*>>> groups;
  std::unordered_map<std::string, size_t> groupIndex;
  for (const FinancialExpenseRow& e : expenses) {
    const std::string key = e.ancestors.empty() ? std::string("unknown") : e.ancestors.back()->propertyId.value_or("unknown");
    const auto [it, added] = groupIndex.try_emplace(key, groups.size());
    if (added) groups.push_back({key, {&e}});
    else groups[it->second].second.push_back(&e);
  }
  std::vector<std::pair<QString, size_t>> order;
  for (size_t i = 0; i < groups.size(); ++i)
    order.push_back({reportLocationText(ancestorChain(groups[i].first, lookups.properties)), i});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
    auto makeRow = [rows, money, body = s.body, resolvedStyle = s.body.withBold().withColor(kGreen),
                    pendingStyle = s.body.withBold().withColor(kYellow)](int i) -> PdfTableRow {
      const FinancialExpenseRow& r = *rows[size_t(i)];
      return {{pdfTextCell(QString::fromStdString(r.log->title.value_or("")), body),
               pdfTextCell(formatPdfAmount(money.code, money(r.price)), body, PdfAlign::right),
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
  const PdfFonts fonts = assets.fonts.isEmpty() ? loadPdfFonts() : loadPdfFonts(assets.fonts);
  Styles s;
  s.body = pdfTextStyle(fonts, kDark, 9);
  s.bar = pdfTextStyle(fonts, Qt::white, 10, PdfSlant::normal, PdfWeight::bold);
  s.largeBar = s.bar.withSize(12);
  s.headerBase = pdfTextStyle(fonts, kDark, 20, PdfSlant::normal, PdfWeight::bold);

  const ReportLookups lookups = reportLookupsOf(records);
  const auto payments = collectPaymentRows(period, records, lookups);
  const auto due = collectDueRows(period, records, lookups, clock.now());
  const auto expenses = collectExpenseRows(period, records, lookups);
  const double collected = sumPaymentAmounts(payments);
  double resolved = 0, pending = 0;
  for (const auto& e : expenses) (e.resolvedDate ? resolved : pending) += e.price;

  const QString title = period.kind == ReportPeriodKind::monthly
                            ? translate("monthlyReport") + " - " + PeriodTexts::monthYearText(period.date)
                            : translate("yearlyReport") + " - " + PeriodTexts::yearText(period.date);
  auto header = buildPdfReportHeader(title, s.headerBase, kSecondary, clock, assets.icon);
  if (!header) return header.failure();

  std::vector<PdfBlock> body{header.value(), reportSectionBar(translate("financialSummary"), kBlue, s.bar), pdfGap(8)};
  auto card = [&](const char* key, double amount, const QColor& accent, const QColor& amountColor) {
    return reportSummaryCard(translate(key), formatPdfAmount(money.code, money(amount)), accent, s.body,
                             s.body.withColor(amountColor).withSize(14).withBold(), 4);
  };
  body.push_back(pdfRow({flexItem(card("totalCollectedRent", collected, kBlue, kDark)),
                         flexItem(card("totalResolvedExpenses", resolved, kRed, kDark)),
                         flexItem(card("totalPendingExpenses", pending, kPurple, kDark))},
                        10, PdfCross::stretch));
  body.push_back(pdfGap(10));
  body.push_back(card("netIncome", collected - resolved, kNet, kNet));
  body.push_back(pdfGap(10));
  if (!payments.empty()) {
    body.push_back(reportSectionBar(translate("collectedPayments"), kBlue, s.bar));
    collectedPayments(body, payments, expenses, period, money, s);
  }
  if (!expenses.empty()) {
    body.push_back(pdfGap(8));
    body.push_back(reportSectionBar(translate("propertyExpenses"), kRed, s.largeBar));
    propertyExpenses(body, expenses, lookups, money, s);
  }
  if (payments.empty() && due.empty() && expenses.empty()) {
    auto block = pdfColumn({std::make_shared<PdfImage>(noActivityIcon(), 50, 50), pdfGap(10),
                            pdfText(translate("noActivityForThisPeriod"), s.body.withSize(14).withColor(kSecondary),
                                    PdfAlign::center)},
                           PdfCross::center);
    body.push_back(pdfBox(block, {.fixedHeight = 200, .contentPlacement = PdfAlign::center, .centerContentVertically = true}));
  }
  return renderPdfDocument(
      body, [&](int page, int pages) { return pdfPageFooter(page, pages, s.body, kSecondary); }, {}, title, progress);
}

}  // namespace tenvora
