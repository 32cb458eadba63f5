#pragma once
#include <QByteArray>
#include <QWidget>

#include <QCoroTask>
#include <functional>
#include <memory>

#include "core/foundation/Result.h"
#include "core/pdf/PdfDocument.h"
#include "features/reports/domain/ReportNames.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

class VisibleProperties;
class ExportSheetPanel;

// The documents the period sheet writes; the financial builders and the tax sheet are passed in.
struct PeriodReportBuilders {
  std::function<Result<QByteArray>(const ReportRecords&, ReportPeriodKind, const DateTime&, const PdfMoney&)> pdf;
  std::function<Result<QByteArray>(const ReportRecords&, ReportPeriodKind, const DateTime&)> workbook;
  // Opens the yearly tax sheet over the context with the ledger's payments and the expense logs.
  std::function<void(QWidget* context, const ReportRecords&, const DateTime& yearDate)> openTaxSheet;
  // The PDF with page progress; when set it is used instead of `pdf`.
  std::function<Result<QByteArray>(const ReportRecords&, ReportPeriodKind, const DateTime&, const PdfMoney&,
                                   const PdfPageProgress&)>
      pdfWithProgress;
};

// What the reminders page hands over: its properties and loaded ledger, the period, and where the
// expense logs are read (the signed-in user's rows of the local store when given, else the logs of the records).
struct PeriodExportRequest {
  ReportRecords records;
  DateTime periodDate;
  ReportPeriodKind kind = ReportPeriodKind::monthly;
  std::shared_ptr<const VisibleProperties> visible{};
};

// The builders the sheet uses when none are given: the financial report PDF and workbook; the tax
// sheet is set by whoever provides it.
PeriodReportBuilders& defaultPeriodReportBuilders();

void showExportReportSheet(QWidget* context, PeriodExportRequest request,
                           PeriodReportBuilders builders = defaultPeriodReportBuilders());
// The sheet's panel: PDF and workbook entries, and for a yearly period the tax entry.
ExportSheetPanel* buildExportReportPanel(const PeriodExportRequest& request, std::function<void(int entry)> onEntry);
// Entry 0 PDF, 1 workbook: builds and saves into "General"; a failure shows an error toast.
QCoro::Task<> runPeriodExport(QWidget* context, PeriodExportRequest request, PeriodReportBuilders builders, bool pdf);
// The property logs of the request's properties, read from the local store when it is given.
std::vector<PropertyLog> periodExpenseLogs(const PeriodExportRequest& request);

}  // namespace tenvora
