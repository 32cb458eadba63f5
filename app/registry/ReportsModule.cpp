#include "app/registry/ReportsModule.h"

#include <QPointer>

#include "app/settings/ExchangeRateService.h"
#include "app/settings/SettingsRepository.h"
#include "features/finance/presentation/tax/ShowTaxCalculationSheet.h"
#include "features/reports/presentation/DocumentExports.h"
#include "features/reports/presentation/PeriodExportSheet.h"
#include "features/reports/presentation/ReportServices.h"

namespace tenvora {

void registerReportsModule(ServiceRegistry& registry) {
  ServiceRegistry* r = &registry;
  // The saved settings: the settings state holder stores every change it takes.
  auto currency = [r](bool display) {
    const auto repository = r->get<SettingsRepository>();
    const auto settings = repository ? repository->getSettings() : Result<Settings>(Failure::cache("no settings"));
    if (!settings) return QStringLiteral("ETB");
    return QString::fromStdString(display ? settings.value().selectedCurrencyCode : settings.value().baseCurrencyCode);
  };
  reportServices().displayCurrencyCode = [currency] { return currency(true); };
  reportServices().baseCurrencyCode = [currency] { return currency(false); };
  reportServices().rate = [r](QString from, QString to) -> QCoro::Task<std::optional<double>> {
    auto service = r->get<ExchangeRateService>();
    if (!service) co_return std::nullopt;
    const Result<double> rate = co_await service->getRate(from.toStdString(), to.toStdString());
    if (!rate) co_return std::nullopt;
    co_return rate.value();
  };
  defaultPeriodReportBuilders().openTaxSheet = [](QWidget* context, const ReportRecords& records, const DateTime& yearDate) {
    QPointer<QWidget> opener(context);
    showTaxCalculationSheet(context, yearDate, records.payments, records.logs, [opener, yearDate](const TaxReportData& data) {
      runDetached([](QPointer<QWidget> screen, DateTime year, Json map) -> QCoro::Task<> {
        co_await exportTaxReportPdf(screen, year, std::move(map));
      }(opener, yearDate, data.toJson()));
    });
  };
}

}  // namespace tenvora
