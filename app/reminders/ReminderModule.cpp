/*
 * Assembles the state holders and callbacks that the reminder page works with. The currency,
 * export and tax callbacks look up their services when invoked, so they use the settings of that
 * moment, while the clock and the lease view services are taken once during assembly. Ledger data
 * handed to the export or the tax sheet is first converted to stored records.
 */
#include "app/reminders/ReminderModule.h"

#include <QPointer>

#include "app/lease/LeasePages.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/navigation/HomeTabVisibility.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/navigation/RouteArgs.h"
#include "features/finance/presentation/tax/ShowTaxCalculationSheet.h"
#include "features/property/domain/VisibleProperties.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/payments/presentation/ContractCompletion.h"
#include "features/payments/presentation/PastPaymentsOffer.h"
#include "features/lease/presentation/tab/LeaseTabDeps.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/reports/presentation/DocumentExports.h"
#include "features/reports/presentation/PeriodExportSheet.h"
#include "features/reports/presentation/ReportServices.h"
#include "features/settings/domain/CurrencyDisplayService.h"
#include "features/settings/domain/SettingsRepository.h"

namespace tenvora {

namespace {

// Gathers the input of the period export. Ledger entities are converted with toStoredAsIs, while
// properties and logs go through toStoredRecord, which also takes a clock. Each output list keeps
// the order of its input, and an empty input leaves an empty list.
ReportRecords recordsOf(const LedgerData& ledger, const std::vector<PropertyModel>& properties,
                        const std::vector<PropertyLogEntity>& logs) {
  ReportRecords records;
  for (const auto& c : ledger.contracts) records.contracts.push_back(c.toStoredAsIs());
  for (const auto& a : ledger.agreements) records.agreements.push_back(a.toStoredAsIs());
  for (const auto& p : ledger.payments) records.payments.push_back(p.toStoredAsIs());
  for (const auto& t : ledger.tenants) records.tenants.push_back(t.toStoredAsIs());
  for (const auto& p : properties) records.properties.push_back(p.toStoredRecord(*systemClock()));
  for (const auto& l : logs) records.logs.push_back(l.toStoredRecord(*systemClock()));
  return records;
}

}  // namespace

// The callbacks keep a pointer to the registry of providers, so that registry must outlive the
// returned struct. Either holder may be null; its callback is then left unset.
ReminderPageDeps reminderPageDeps(AppProviders& providers, std::shared_ptr<BreadcrumbHolder> breadcrumbs,
                                  std::shared_ptr<CatalogueFilterHolder> filters) {
  ServiceRegistry* registry = &providers.registry();
  ReminderPageDeps deps;
  deps.ledgerBloc = providers.lazy<LedgerBloc>();
  deps.leaseBloc = providers.lazy<LeaseBloc>();
  deps.propertyBloc = providers.lazy<PropertyBloc>();
  deps.propertyLogBloc = providers.lazy<PropertyLogBloc>();
  // Looked up during assembly, so Clock must be registered before this call.
  deps.clock = registry->get<Clock>();
  // The captured registry is read before the first suspension, and the arguments are held by value
  // in the coroutine frame. A null service gives the placeholder "---".
  deps.formatAmount = [registry](double amount, bool withSymbol) -> QCoro::Task<QString> {
    auto service = registry->get<CurrencyDisplayService>();
    if (!service) co_return QStringLiteral("---");
    co_return co_await service->formatAmount(amount, withSymbol);
  };
  // Gives no symbol when the settings cannot be read or the base currency is ETB. For another
  // currency it prefers the symbol and falls back to the code: USD with a known symbol "$" gives
  // "$", while USD without an entry, or with an empty symbol, gives "USD".
  deps.baseCurrencySymbol = [registry]() -> std::optional<QString> {
    auto settings = registry->get<SettingsRepository>();
    auto countries = registry->get<CountryCurrencyService>();
    const auto read = settings ? settings->getSettings() : Result<Settings>(Failure::cache("no settings"));
    if (!read || read.value().baseCurrencyCode == "ETB") return std::nullopt;
    const std::string code = read.value().baseCurrencyCode;
    const auto currency = countries ? countries->findCurrency(code) : std::nullopt;
    return QString::fromStdString(currency && !currency->symbol.empty() ? currency->symbol : code);
  };
  // The request holds converted records of its own. Any view type other than yearly is exported as
  // monthly.
  deps.exportPeriod = [registry](QWidget* context, const ReminderExportRequest& request) {
    PeriodExportRequest period{recordsOf(request.ledger, request.properties, request.expenseLogs), request.period,
                               request.viewType == ReminderViewType::yearly ? ReportPeriodKind::yearly
                                                                            : ReportPeriodKind::monthly,
                               registry->get<VisibleProperties>()};
    showExportReportSheet(context, std::move(period));
  };
  // Opens nothing when there is no visibility service. The payments are converted here because the
  // sheet takes stored records and not the ledger's models.
  deps.openTaxSheet = [registry](QWidget* context, const LedgerData& ledger, const DateTime& year) {
    auto visible = registry->get<VisibleProperties>();
    if (!visible) return;
    std::vector<Payment> payments;
    for (const auto& p : ledger.payments) payments.push_back(p.toStoredAsIs());
    // The report is asked for after this callback has returned, when the widget may be gone; the
    // guarded pointer is then null instead of dangling.
    QPointer<QWidget> opener(context);
    openYearlyTaxSheet(context, year, std::move(payments), *visible, [opener, year](const TaxReportData& data) {
      // A lambda without captures: pointer, year and JSON map are parameters, so they live in the
      // coroutine frame after the temporary lambda is gone.
      runDetached([](QPointer<QWidget> screen, DateTime year, Json map) -> QCoro::Task<> {
        co_await exportTaxReportPdf(screen, year, std::move(map));
      }(opener, year, data.toJson()));
    });
  };
  // Missing contract fields become defaults: an absent property or contract id turns into an empty
  // string and an absent property type into room. Without a navigator nothing opens and returned
  // is not called.
  deps.openUnitTabView = [](QWidget*, const ContractModel& contract, int initialTab, std::function<void()> returned) {
    Navigator* navigator = appNavigator();
    if (!navigator) return;
    ExtraMap extra{{"propertyId", contract.propertyId.value_or("")},
                   {"propertyType", contract.propertyType.value_or(PropertyType::room)},
                   {"initialTab", initialTab},
                   {"initialContractIdToExpand", contract.contractId.value_or("")},
                   {"contract", contract}};
    navigator->push("/tabview", extra);
    // Back on the shell: the tab view was closed.
    auto waiting = std::make_shared<Subscription>();
    *waiting = HomeTabVisibility::instance().onChange([waiting, returned] {
      // Changes that arrive while the shell is still covered are skipped. The first one that finds
      // it uncovered calls returned and resets the subscription, so one opening reports one
      // return. The lambda holds a share of waiting because the local pointer ends with this
      // callback.
      if (HomeTabVisibility::instance().covered()) return;
      if (returned) returned();
      waiting->reset();
    });
  };
  // Copied into the two callbacks below, which therefore do not refer back to providers.
  const LeaseViewServices view = leaseTabDeps(providers).view;
  deps.offerPastPayments = [view](QWidget* context, const DueEntry& entry, const LedgerData& ledger,
                                  std::function<void(std::vector<PaymentModel>)> onBulk, std::function<void()> onSingle) {
    return offerPastPayments(entry.agreement, context, entry.contract, ledger, std::move(onBulk), std::move(onSingle),
                             view);
  };
  // Nothing follows the dialog, so the continuation is empty; tying it to context means it is not
  // run once that widget has been destroyed.
  deps.onContractCompleted = [view](QWidget* context, const DueEntry& entry) {
    QCoro::connect(showCompletionOptions(context, entry.contract, entry.agreement, view), context, [] {});
  };
  // The callback shares ownership of the holder, which stays alive as long as the callback does.
  if (filters) deps.resetCatalogueFilters = [filters] { filters->resetCatalogueFilters(); };
  if (breadcrumbs) deps.setBreadcrumbTrail = [breadcrumbs](std::vector<Breadcrumb> trail) {
    breadcrumbs->setBreadcrumbTrail(std::move(trail));
  };
  return deps;
}

}  // namespace tenvora
