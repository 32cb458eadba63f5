/*
 * Sets the maker's site address and fills two shared service objects with callbacks: one reads the
 * base currency from the saved settings at each call, the other opens the tax sheet and turns its
 * result into a PDF.
 */
#include "app/registry/ReportsModule.h"

#include <QPointer>

#include "app/guards/SupportContacts.h"
#include "core/pdf/PdfKit.h"
#include "features/finance/presentation/tax/ShowTaxCalculationSheet.h"
#include "features/reports/presentation/DocumentExports.h"
#include "features/reports/presentation/PeriodExportSheet.h"
#include "features/reports/presentation/ReportServices.h"
#include "features/settings/domain/SettingsRepository.h"

namespace tenvora {

void registerReportsModule(ServiceRegistry& registry) {
  ServiceRegistry* r = &registry;
  setMakerSiteUrl(QUrl(makerWebsiteAddress()));
  // The saved settings: the settings state holder stores every change it takes.
  reportServices().baseCurrencyCode = [r] {
    // Without readable settings the answer is ETB.
    const auto repository = r->get<SettingsRepository>();
    const auto settings = repository ? repository->getSettings() : Result<Settings>(Failure::cache("no settings"));
    return settings ? QString::fromStdString(settings.value().baseCurrencyCode) : QStringLiteral("ETB");
  };
  defaultPeriodReportBuilders().openTaxSheet = [](QWidget* context, const ReportRecords& records, const DateTime& yearDate) {
    // Turns null if the widget is destroyed before the report is asked for.
    QPointer<QWidget> opener(context);
    showTaxCalculationSheet(context, yearDate, records.payments, records.logs, [opener, yearDate](const TaxReportData& data) {
      // The values are parameters because those are copied into the coroutine frame; captures
      // would die with the temporary lambda.
      runDetached([](QPointer<QWidget> screen, DateTime year, Json map) -> QCoro::Task<> {
        co_await exportTaxReportPdf(screen, year, std::move(map));
      }(opener, yearDate, data.toJson()));
    });
  };
}

}  // namespace tenvora
