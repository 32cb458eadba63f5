/*
 * Builds the tax report and the rental agreement as PDFs and hands the bytes on to be saved. Both
 * take the base currency and the clock from the report services, and both wait for the save as
 * coroutines. They differ in failure: the tax export shows a toast itself, while the agreement
 * only returns the failure.
 */
#include "features/reports/presentation/DocumentExports.h"

#include <QPointer>

#include "core/l10n/Translate.h"
#include "core/ui/messages/ToastView.h"
#include "features/reports/data/FinancialReportPdf.h"
#include "features/reports/data/FinancialReportWorkbook.h"
#include "features/reports/data/RentalAgreementPdf.h"
#include "features/reports/data/TaxReportPdf.h"
#include "features/reports/domain/ReportNames.h"
#include "features/reports/presentation/PeriodExportSheet.h"
#include "features/reports/presentation/SaveReport.h"

namespace tenvora {

QCoro::Task<Result<QString>> exportTaxReportPdf(QWidget* opener, DateTime yearDate, Json reportData) {
  // The opener may be destroyed while the save is awaited; the QPointer then turns null and the
  // toast is skipped.
  QPointer<QWidget> screen(opener);
  const ReportServices services = reportServices();
  const QString base = services.baseCurrencyCode ? services.baseCurrencyCode() : QStringLiteral("ETB");
  auto bytes = buildTaxReportPdf(base, yearDate, reportData, *services.clock);
  // A placeholder: one of the two branches below replaces it, so build and save failures meet in
  // the same check.
  Result<QString> saved = QString();
  if (!bytes) saved = bytes.failure();
  else saved = co_await saveReportPdf("Tax_Report_" + QString::number(calendarYearOfDate(yearDate)), bytes.value(), screen);
  if (!saved && screen)
    showToast(screen, translate("exportFailed"), {.isError = true, .description = QString::fromStdString(saved.failure().message)});
  co_return saved;
}

QCoro::Task<Result<QString>> saveRentalAgreement(QWidget* context, Agreement agreement, Contract contract,
                                                 QString landlordName, QString propertyText, QString tenantName) {
  QPointer<QWidget> screen(context);
  const ReportServices services = reportServices();
  const QString base = services.baseCurrencyCode ? services.baseCurrencyCode() : QStringLiteral("ETB");
  auto bytes = buildRentalAgreementPdf(agreement, contract, base, landlordName, propertyText, tenantName, *services.clock);
  if (!bytes) co_return bytes.failure();
  // A contract without a start date is filed under the current year.
  const QString year = QString::number(calendarYearOfDate(contract.contractStartDate.value_or(services.clock->now())));
  QStringList folders{"Managed Properties", propertyText, "Tenant Records", tenantName, year};
  co_return co_await saveReportPdf("rental_agreement", bytes.value(), screen, std::move(folders));
}

}  // namespace tenvora
