/*
 * Exports the financial report of a month or a year as a PDF or a workbook, and offers a tax entry
 * for yearly periods. Showing the sheet first settles which expense logs to use, then builds the
 * panel whose entry numbers (0 PDF, 1 workbook, 2 tax) select the action. Builders come in as
 * functions, so the documents and the tax sheet can be replaced without touching the flow. Build
 * errors and save errors end up in one result, reported at the end of the export task.
 */
#include "features/reports/presentation/PeriodExportSheet.h"

#include <QPointer>

#include <unordered_set>

#include "core/data/repository/DataRepository.h"
#include "core/l10n/Translate.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "features/property/domain/VisibleProperties.h"
#include "features/reports/data/FinancialReportPdf.h"
#include "features/reports/data/FinancialReportWorkbook.h"
#include "features/reports/presentation/DocumentProgress.h"
#include "features/reports/presentation/ExportSheetParts.h"
#include "features/reports/presentation/ReportIcons.h"
#include "features/reports/presentation/SaveReport.h"

namespace tenvora {

// Returns a reference to one shared object, so an openTaxSheet assigned to it reaches later calls
// of showExportReportSheet that rely on the default argument.
PeriodReportBuilders& defaultPeriodReportBuilders() {
  static PeriodReportBuilders builders{
      [](const ReportRecords& records, ReportPeriodKind kind, const DateTime& date, const PdfMoney& money) {
        // The clock is looked up at each build, so a clock replaced in the services takes effect
        // without rebuilding this table.
        return buildFinancialReportPdf(records, {kind, date}, money, *reportServices().clock);
      },
      [](const ReportRecords& records, ReportPeriodKind kind, const DateTime& date) {
        return buildFinancialReportWorkbook(records, {kind, date}, *reportServices().clock);
      },
      {},
      [](const ReportRecords& records, ReportPeriodKind kind, const DateTime& date, const PdfMoney& money,
         const PdfPageProgress& progress) {
        return buildFinancialReportPdf(records, {kind, date}, money, *reportServices().clock, {}, progress);
      }};
  return builders;
}

std::vector<PropertyLog> periodExpenseLogs(const PeriodExportRequest& request) {
  // Without a local store, or when its query fails, the logs already in the records are returned
  // as they are.
  if (!request.visible) return request.records.logs;
  auto logs = request.visible->rows<PropertyLog>({Condition::eq("logType", std::string("expense"))});
  if (!logs) return request.records.logs;
  std::unordered_set<std::string> ids;
  for (const Property& p : request.records.properties)
    if (p.propertyId) ids.insert(*p.propertyId);
  std::vector<PropertyLog> out;
  // Keeps rows of the request's own properties only. With properties A and B, a log of A stays,
  // while a log of C or one without a property is dropped. Moving is fine because the query result
  // is local.
  for (PropertyLog& log : logs.value())
    if (log.propertyId && ids.count(*log.propertyId)) out.push_back(std::move(log));
  return out;
}

ExportSheetPanel* buildExportReportPanel(const PeriodExportRequest& request, std::function<void(int entry)> onEntry) {
  auto* panel = new ExportSheetPanel;
  const QString title = periodReportTitle(request.kind, request.periodDate);
  const QString subtitle =
      translate(request.kind == ReportPeriodKind::monthly ? "monthlyReportDescription" : "yearlyReportDescription");
  panel->add(exportSectionHeading(translate("pdf")));
  panel->add(new ReportExportTile(reportIcons::pdf(), title, subtitle, [onEntry] { onEntry(0); }));
  panel->add(exportSectionHeading(translate("excel")));
  panel->add(new ReportExportTile(reportIcons::sheet(), title, subtitle, [onEntry] { onEntry(1); }));
  // A monthly period gets no tax tile, so entry 2 can arise only for a yearly one.
  if (request.kind == ReportPeriodKind::yearly) {
    panel->add(exportSectionHeading(translate("tax")));
    panel->add(new ReportExportTile(reportIcons::tax(),
                                    translate("yearlyTaxReport") + ' ' + QString::number(calendarYearOfDate(request.periodDate)),
                                    translate("generateTaxCalculationDescription"), [onEntry] { onEntry(2); }));
  }
  return panel;
}

void showExportReportSheet(QWidget* context, PeriodExportRequest request, PeriodReportBuilders builders) {
  QPointer<QWidget> screen(context);
  // Has to come before the panel is built: the callback below copies the request, and both the tax
  // sheet and the exports read their logs from that copy.
  request.records.logs = periodExpenseLogs(request);
  ExportSheetPanel* panel = buildExportReportPanel(request, [screen, request, builders](int entry) {
    if (ModalRoute* route = ModalRoute::topmost()) route->closeWith({});
    if (!screen) return;
    // Returns even when no tax sheet is set; otherwise entry 2 would fall through and be exported
    // as a workbook, since only 0 means PDF.
    if (entry == 2) {
      if (builders.openTaxSheet) builders.openTaxSheet(screen, request.records, request.periodDate);
      return;
    }
    runDetached(runPeriodExport(screen, request, builders, entry == 0));
  });
  // The lambda captures nothing, as its coroutine outlives it; what it needs after a suspension
  // travels in the parameters.
  runDetached([](QWidget* content, QPointer<QWidget> ctx) -> QCoro::Task<> {
    // A named options value: a temporary in the awaited call is destroyed twice by this compiler.
    SheetOptions options{.titleKey = "exportReport", .backgroundColor = QColor(Qt::transparent)};
    if (ctx) co_await showAppBottomSheet(content, ctx, std::move(options));
  }(panel, screen));
}

QCoro::Task<> runPeriodExport(QWidget* context, PeriodExportRequest request, PeriodReportBuilders builders, bool pdf) {
  QPointer<QWidget> screen(context);
  const QString baseName = periodReportFileName(request.kind, request.periodDate);
  Result<QString> saved = QString();
  if (pdf) {
    const PdfMoney money = pdfMoneyForDocument();
    DocumentProgress progress(screen);
    // Prefers the builder that reports pages. The plain one gets no hook, so with it no progress
    // dialog appears and the build cannot be cancelled. With neither set, the outcome is an
    // ordinary failure that reaches the error toast.
    auto bytes = builders.pdfWithProgress
                     ? builders.pdfWithProgress(request.records, request.kind, request.periodDate, money, progress.hook())
                 : builders.pdf ? builders.pdf(request.records, request.kind, request.periodDate, money)
                                : Result<QByteArray>(Failure::server("No PDF builder"));
    // The dialog must be gone before the save step opens its own, and this wait is needed after a
    // failed build too.
    co_await progress.close();
    // Comes ahead of the failure check so that a cancelled build, which yields no bytes, is
    // announced as cancelled and not as an error.
    if (progress.cancelled()) {
      if (screen) showToast(screen, translate("operationCancelled"));
      co_return;
    }
    if (!bytes) saved = bytes.failure();
    else saved = co_await saveReportPdf(baseName, bytes.value(), screen);
  } else {
    auto bytes = builders.workbook ? builders.workbook(request.records, request.kind, request.periodDate)
                                   : Result<QByteArray>(Failure::server("No workbook builder"));
    if (!bytes) saved = bytes.failure();
    else saved = co_await saveReportExcel(baseName + ".xlsx", bytes.value(), screen);
  }
  // The screen may have been destroyed during one of the waits, in which case the failure passes
  // without a toast.
  if (!saved && screen)
    showToast(screen, translate("exportFailed"), {.isError = true, .description = QString::fromStdString(saved.failure().message)});
}

}  // namespace tenvora
