// The report documents against the bare work beneath them: a site's all-contracts ledger and a
// large portfolio's yearly financial report, as PDF (against the same cells drawn straight on
// QPdfWriter) and as workbook (against the same rows written as CSV); the yearly report's row
// collection against one plain pass over the payments. Peak memory per phase above its start.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPageLayout>
#include <QPageSize>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "features/reports/data/FinancialReportPdf.h"
#include "features/reports/data/FinancialReportWorkbook.h"
#include "features/reports/data/LedgerWorkbook.h"
#include "features/reports/data/RentalLedgerPdf.h"
#include "features/reports/domain/FinancialReportRows.h"
#include "features/reports/domain/LedgerFacts.h"

using namespace tenvora;

namespace {

class FixedClock final : public Clock {
 public:
  DateTime nowUtc() const override { return DateTime::utc(2025, 6, 15, 9); }
};

long statusKb(const char* field) {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').front().toLong();
  return 0;
}
void resetPeak() {
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

struct Phase {
  double seconds = 0;
  double peakMb = 0;
};

// Best of a few runs; the peak of the first, above the resident size at its start.
Phase measure(const std::function<void()>& run, int repeats = 3) {
  Phase out{1e18, 0};
  for (int i = 0; i < repeats; ++i) {
    resetPeak();
    const long start = statusKb("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.seconds = std::min(out.seconds, s);
    out.peakMb = std::max(out.peakMb, double(statusKb("VmHWM:") - start) / 1024.0);
  }
  return out;
}

std::string id(const char* prefix, int n) { return prefix + std::to_string(n); }

ReportRecords siteLedger(int contracts, int paymentsEach) {
  ReportRecords r;
  Property site;
  site.propertyId = "site";
  site.propertyName = "Sunrise";
  site.propertyType = PropertyType::site;
  r.properties.push_back(site);
  for (int c = 0; c < contracts; ++c) {
    Property room;
    room.propertyId = id("room", c);
    room.propertyName = std::to_string(100 + c);
    room.propertyType = PropertyType::room;
    room.parentId = "site";
    r.properties.push_back(room);
    Tenant t;
    t.tenantId = id("t", c);
    t.tenantFirstName = "Tenant";
    t.tenantLastName = std::to_string(c);
    r.tenants.push_back(t);
    Contract k;
    k.contractId = id("c", c);
    k.tenantId = t.tenantId;
    k.propertyId = room.propertyId;
    k.contractStartDate = DateTime::local(2023, 1, 1);
    k.contractEndDate = DateTime::local(2023, 1, 1).addDays(31 * paymentsEach);
    r.contracts.push_back(k);
    Agreement a;
    a.agreementId = id("a", c);
    a.contractId = k.contractId;
    a.paymentCycle = 1;
    a.rentPrice = 1000;
    r.agreements.push_back(a);
    for (int p = 0; p < paymentsEach; ++p) {
      Payment pay;
      pay.agreementId = a.agreementId;
      pay.actualPayedDate = DateTime::local(2023, 1, 3).addDays(30 * p);
      pay.paidAmount = 1000;
      pay.paidForCycle = 1;
      r.payments.push_back(pay);
    }
  }
  return r;
}

// 10,000 contracts, 6 payments each (2 of them in 2025), 20,000 expense logs.
ReportRecords portfolio() {
  ReportRecords r;
  for (int s = 0; s < 50; ++s) {
    Property site;
    site.propertyId = id("site", s);
    site.propertyName = "Site " + std::to_string(s);
    site.propertyType = PropertyType::site;
    r.properties.push_back(site);
  }
  for (int c = 0; c < 10000; ++c) {
    Property room;
    room.propertyId = id("room", c);
    room.propertyName = std::to_string(c);
    room.propertyType = PropertyType::room;
    room.parentId = id("site", c % 50);
    r.properties.push_back(room);
    Tenant t;
    t.tenantId = id("t", c);
    t.tenantFirstName = "Tenant";
    r.tenants.push_back(t);
    Contract k;
    k.contractId = id("c", c);
    k.tenantId = t.tenantId;
    k.propertyId = room.propertyId;
    k.contractStartDate = DateTime::local(2024, 7, 1);
    k.contractEndDate = DateTime::local(2026, 7, 1);
    r.contracts.push_back(k);
    Agreement a;
    a.agreementId = id("a", c);
    a.contractId = k.contractId;
    a.paymentCycle = 1;
    a.rentPrice = 1000;
    r.agreements.push_back(a);
    for (int p = 0; p < 6; ++p) {
      Payment pay;
      pay.agreementId = a.agreementId;
      pay.actualPayedDate = DateTime::local(2024, 7, 2).addDays(30 * p);  // July 2024 .. early 2025
      pay.paidAmount = 1000;
      r.payments.push_back(pay);
    }
  }
  // Move a fifth of the payments into the reported year: 12,000 of 60,000.
  for (size_t i = 0; i < r.payments.size(); i += 5) r.payments[i].actualPayedDate = DateTime::local(2025, 1 + int(i % 12), 5);
  for (int l = 0; l < 20000; ++l) {
    PropertyLog log;
    log.propertyId = id("room", l % 10000);
    log.logType = "expense";
    log.title = "Repair " + std::to_string(l);
    log.amount = 50;
    if (l % 4 != 0) log.resolvedAt = DateTime::local(2024, 1 + l % 12, 10);  // most outside 2025
    if (l % 40 == 1) log.resolvedAt = DateTime::local(2025, 1 + l % 12, 10);
    r.logs.push_back(log);
  }
  return r;
}

// The same cells, drawn one line each on A4 pages with no layout of our own: pages filled to the bottom,
// or, given a page count, the cells shared evenly over that many pages.
QByteArray barePdf(const std::vector<QStringList>& rows, int pages = 0) {
  const size_t perPage = pages > 0 ? (rows.size() + size_t(pages) - 1) / size_t(pages) : 0;
  size_t onPage = 0;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter p(&writer);
  QFont font("Noto Sans");
  font.setPointSizeF(9);
  p.setFont(font);
  qreal y = 40;
  for (const QStringList& row : rows) {
    if (perPage > 0 ? onPage == perPage : y > 800) {
      writer.newPage();
      y = 40;
      onPage = 0;
    }
    ++onPage;
    qreal x = 40;
    for (const QString& cell : row) {
      p.drawText(QPointF(x, y), cell);
      x += 515.0 / row.size();
    }
    y += 20;
  }
  p.end();
  return bytes;
}

QByteArray csvOf(const std::vector<QStringList>& rows) {
  QByteArray out;
  for (const QStringList& row : rows) {
    out += row.join(',').toUtf8();
    out += '\n';
  }
  return out;
}

std::vector<QStringList> ledgerCells(const ReportRecords& r, const Clock& clock) {
  std::vector<QStringList> rows;
  const PropertyMap map = propertyMapOf(r.properties);
  for (const Contract& c : r.contracts) {
    const ContractFacts f = contractFacts(c, r, map);
    int n = 0;
    for (const LedgerCycleRow& row : contractCycleRows(c, f.agreement, f.paidPayments, clock.now()))
      rows.push_back({QString::number(++n), QString::number(row.dueDate.day()), QString::number(row.months),
                      QString::number(row.paidAmount.value_or(row.expectedAmount)), row.statusText});
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  FixedClock clock;
  std::size_t sink = 0;

  const ReportRecords ledger = siteLedger(250, 20);
  const auto cells = ledgerCells(ledger, clock);
  const Phase pdf = measure([&] { sink += buildRentalLedgerPdf(ledger, {"ETB"}, clock).value().size(); });
  // The baselines work the same rows out of the records, then write them plainly.
  const Phase barePdfPhase = measure([&] { sink += barePdf(ledgerCells(ledger, clock)).size(); });
  const Phase xlsx = measure([&] { sink += buildLedgerWorkbook(ledger, clock).value().size(); });
  const Phase csv = measure([&] { sink += csvOf(ledgerCells(ledger, clock)).size(); });
  std::printf("ledger: %zu cycle rows; pdf %.3fs bare %.3fs xlsx %.3fs csv %.3fs\n", cells.size(), pdf.seconds,
              barePdfPhase.seconds, xlsx.seconds, csv.seconds);
  // The floor beneath the ledger PDF: the document needs far more pages than the bare one fills, and
  // every page is compressed and written; the same cells spread plainly over the document's page count.
  const int ledgerPages = int(buildRentalLedgerPdf(ledger, {"ETB"}, clock).value().count("/Type /Page\n"));
  const Phase pagedBare = measure([&] { sink += barePdf(ledgerCells(ledger, clock), ledgerPages).size(); });
  std::printf("ledger pdf floor (the same cells plainly on its %d pages): %.3fs, ours %.2f the floor\n", ledgerPages,
              pagedBare.seconds, pdf.seconds / pagedBare.seconds);

  const ReportRecords big = portfolio();
  const ReportPeriod year{ReportPeriodKind::yearly, DateTime::local(2025, 6, 1)};
  const Phase rows = measure([&] {
    const ReportLookups l = reportLookupsOf(big);
    sink += collectPaymentRows(year, big, l).size() + collectDueRows(year, big, l, clock.now()).size() +
            collectExpenseRows(year, big, l).size();
  });
  const Phase scan = measure([&] {
    for (const Payment& p : big.payments) sink += p.actualPayedDate->day() + p.agreementId->size();
  });
  // The floor beneath the rows: the lookups by id no row can do without (an agreement per payment for the
  // months paid; agreement, contract, property and tenant per payment of the year; property and tenant per
  // contract; property per expense), with the scan's reads.
  const Phase lookupFloor = measure([&] {
    const ReportLookups l = reportLookupsOf(big);
    const auto at = [](const auto& map, const std::optional<std::string>& key) -> decltype(map.begin()->second) {
      if (!key) return nullptr;
      const auto it = map.find(*key);
      return it == map.end() ? nullptr : it->second;
    };
    for (const Payment& p : big.payments) {
      const Agreement* a = at(l.agreements, p.agreementId);
      sink += p.actualPayedDate->day();
      if (!a || !year.contains(*p.actualPayedDate)) continue;
      if (const Contract* c = at(l.contracts, a->contractId))
        sink += size_t(at(l.properties, c->propertyId) != nullptr) + size_t(at(l.tenants, c->tenantId) != nullptr);
    }
    for (const Contract& c : big.contracts)
      sink += size_t(at(l.properties, c.propertyId) != nullptr) + size_t(at(l.tenants, c.tenantId) != nullptr);
    for (const PropertyLog& log : big.logs) sink += size_t(at(l.properties, log.propertyId) != nullptr);
  });
  auto yearCells = [&] {
    std::vector<QStringList> finCells;
    const ReportLookups l = reportLookupsOf(big);
    for (const auto& r : collectPaymentRows(year, big, l))
      finCells.push_back({QString::number(r.paymentDate.day()), reportTenantName(r.tenant),
                          reportNodeCaption(*r.ancestors.back()), QString::number(r.amount)});
    for (const auto& e : collectExpenseRows(year, big, l))
      finCells.push_back({QString::fromStdString(*e.log->title), QString::number(e.price), e.status, "-"});
    return finCells;
  };
  const auto finCells = yearCells();
  const Phase finPdf = measure([&] { sink += buildFinancialReportPdf(big, year, {"ETB"}, clock).value().size(); }, 1);
  const Phase finBare = measure([&] { sink += barePdf(yearCells()).size(); }, 1);
  const Phase finXlsx = measure([&] { sink += buildFinancialReportWorkbook(big, year, clock).value().size(); }, 1);
  const Phase finCsv = measure([&] { sink += csvOf(yearCells()).size(); }, 1);
  std::printf("yearly: %zu cells rows; rows %.3fs scan %.4fs pdf %.3fs bare %.3fs xlsx %.3fs csv %.3fs (%zu)\n",
              finCells.size(), rows.seconds, scan.seconds, finPdf.seconds, finBare.seconds, finXlsx.seconds,
              finCsv.seconds, sink % 10);
  std::printf("yearly rows floor (lookups by id and the scan): %.4fs, %.1f the scan, rows against it %.1f\n",
              lookupFloor.seconds, lookupFloor.seconds / scan.seconds, rows.seconds / lookupFloor.seconds);
  std::printf(
      "ratio_pdf_vs_csv=%.1f ratio_pdf_vs_bare_pdf=%.2f ratio_xlsx_vs_csv=%.1f peak_pdf_mb=%.1f peak_xlsx_mb=%.1f "
      "peak_csv_mb=%.1f ratio_rows_vs_scan=%.1f ratio_fin_pdf_vs_bare_pdf=%.2f ratio_fin_xlsx_vs_csv=%.1f "
      "peak_fin_pdf_mb=%.1f peak_fin_xlsx_mb=%.1f\n",
      pdf.seconds / csv.seconds, pdf.seconds / barePdfPhase.seconds, xlsx.seconds / csv.seconds, pdf.peakMb, xlsx.peakMb,
      csv.peakMb, rows.seconds / scan.seconds, finPdf.seconds / finBare.seconds, finXlsx.seconds / finCsv.seconds,
      finPdf.peakMb, finXlsx.peakMb);
  return 0;
}
