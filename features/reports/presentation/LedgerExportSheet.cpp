/*
 * Lets the user export the rental ledger as a PDF or a workbook, for one contract or for all
 * contracts of the page. A tapped tile closes the sheet and starts a detached export task, which
 * picks the file name and folders, builds the bytes, and passes them to the save step. The task
 * holds its own copy of the request and only a guarded pointer to the screen, so it can finish
 * after the screen has gone.
 */
#include "features/reports/presentation/LedgerExportSheet.h"

#include <QPointer>

#include "core/l10n/Translate.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "features/reports/data/LedgerWorkbook.h"
#include "features/reports/data/RentalLedgerPdf.h"
#include "features/reports/domain/LedgerFacts.h"
#include "features/reports/domain/ReportNames.h"
#include "features/reports/presentation/DocumentProgress.h"
#include "features/reports/presentation/ExportSheetParts.h"
#include "features/reports/presentation/ReportIcons.h"
#include "features/reports/presentation/SaveReport.h"

namespace tenvora {

QString tenantNameOf(const ReportRecords& records, const Contract& contract) {
  // The first test keeps a tenant without an id from matching a contract that has none either,
  // since two empty optionals compare equal.
  for (const Tenant& t : records.tenants)
    if (t.tenantId && t.tenantId == contract.tenantId)
      return QString::fromStdString(t.tenantFirstName) + ' ' + QString::fromStdString(t.tenantLastName.value_or(""));
  return translate("tenantName");
}

ExportSheetPanel* buildLedgerExportPanel(const LedgerExportRequest& request,
                                         std::function<void(bool pdf, bool allContracts)> onChoice) {
  auto* panel = new ExportSheetPanel;
  const int number = ledgerContractNumber(request.records.contracts, request.contract);
  // Captures by reference because it runs only inside this function; the tile callbacks outlive it
  // and therefore copy onChoice and pdf.
  auto choices = [&](bool pdf) {
    panel->add(new ReportExportTile(reportIcons::file(), translate("contract") + ' ' + QString::number(number),
                                    translate(pdf ? "exportSinglePDF" : "exportSingleExcel"),
                                    [onChoice, pdf] { onChoice(pdf, false); }));
    panel->add(new ReportExportTile(reportIcons::stack(), translate("all"), translate(pdf ? "exportAllPDF" : "exportAllExcel"),
                                    [onChoice, pdf] { onChoice(pdf, true); }));
  };
  panel->add(exportSectionRow(reportIcons::pdf(), translate("pdf")));
  choices(true);
  panel->add(exportSectionRow(reportIcons::sheet(), translate("excel")));
  choices(false);
  return panel;
}

void showLedgerExportOptions(QWidget* context, LedgerExportRequest request) {
  QPointer<QWidget> screen(context);
  ExportSheetPanel* panel = buildLedgerExportPanel(request, [screen, request](bool pdf, bool all) {
    // The sheet is closed before the export starts, so the progress and save dialogs appear over
    // the screen and not over the sheet.
    if (ModalRoute* route = ModalRoute::topmost()) route->closeWith({});
    if (screen) runDetached(runLedgerExport(screen, request, pdf, all));
  });
  // The panel and the screen are passed as parameters, not captured: a coroutine keeps its
  // parameters in its own frame, while captures would die with this temporary lambda at the first
  // suspension.
  runDetached([](QWidget* content, QPointer<QWidget> ctx) -> QCoro::Task<> {
    // A named options value: a temporary in the awaited call is destroyed twice by this compiler.
    SheetOptions options{.titleKey = "exportOptions", .backgroundColor = QColor(Qt::transparent)};
    if (ctx) co_await showAppBottomSheet(content, ctx, std::move(options));
  }(panel, screen));
}

QCoro::Task<> runLedgerExport(QWidget* context, LedgerExportRequest request, bool pdf, bool allContracts) {
  QPointer<QWidget> screen(context);
  const PropertyMap properties = propertyMapOf(request.records.properties);
  // Taken from the full contract list, before the records are narrowed to one contract below;
  // afterwards the position within the page's list would be lost.
  const int number = ledgerContractNumber(request.records.contracts, request.contract);
  const QString root = rootPropertyName(request.pagePropertyId, properties);
  ReportFileTarget target;
  if (allContracts) {
    const QString pageName = request.propertyNameFor ? request.propertyNameFor(request.pagePropertyId)
                                                     : QString::fromStdString(request.pagePropertyId);
    target = allContractsLedgerTarget(root, pageName,
                                      propertyCaption(request.pagePropertyId, properties, request.propertyNameFor),
                                      reportServices().clock->now());
  } else {
    target = singleContractLedgerTarget(tenantNameOf(request.records, request.contract),
                                        unitCaption(request.contract.propertyId, properties), root,
                                        request.contract.contractStartDate.value_or(DateTime()));
  }
  ReportRecords records = request.records;
  if (!allContracts) records.contracts = {request.contract};
  // An empty value stands for a document of all contracts; otherwise it carries the number of the
  // one contract.
  const std::optional<int> single = allContracts ? std::nullopt : std::optional<int>(number);
  const auto& clock = *reportServices().clock;
  // Starts as a success with an empty path, and each branch below replaces it with its own
  // outcome.
  Result<QString> saved = QString();
  if (pdf) {
    const PdfMoney money = pdfMoneyForDocument();
    // Must stay alive during the whole build, because the hook passed to the builder is valid only
    // as long as this object.
    DocumentProgress progress(screen);
    auto bytes = buildRentalLedgerPdf(records, money, clock, single, {}, progress.hook());
    // Waits for the progress dialog to go before any toast or save dialog is shown.
    co_await progress.close();
    // Tested before the bytes: a cancelled build has none, and would otherwise be reported as a
    // failed export.
    if (progress.cancelled()) {
      if (screen) showToast(screen, translate("operationCancelled"));
      co_return;
    }
    if (!bytes) saved = bytes.failure();
    else saved = co_await saveReportPdf(target.baseName, bytes.value(), screen, target.folders);
  } else {
    auto bytes = buildLedgerWorkbook(records, clock, single);
    if (!bytes) saved = bytes.failure();
    else saved = co_await saveReportExcel(target.baseName, bytes.value(), screen, target.folders);
  }
  // An empty path is still a success, so a user who cancels at the existing-file question gets no
  // error toast.
  if (!saved && screen)
    showToast(screen, translate("exportFailed"), {.isError = true, .description = QString::fromStdString(saved.failure().message)});
}

}  // namespace tenvora
