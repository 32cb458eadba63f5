/*
 * Assembles the dependency bundle for the ledger screens, turning registry lookups into callbacks
 * that the screens call later. Those callbacks keep a reference to the registry, so it must
 * outlive the returned bundle. Optional services are tested once, while the bundle is built, and a
 * member whose service is not registered keeps its default. The export callback converts the
 * ledger's models into stored records, adds the properties the user may read, and then opens the
 * export options.
 */
#include "app/lease/LedgerPagesWiring.h"

#include "app/lease/LeasePages.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/presentation/tab/LeaseTabDeps.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/domain/VisibleProperties.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/reports/presentation/LedgerExportSheet.h"
#include "features/settings/domain/CurrencyDisplayService.h"

namespace tenvora {
namespace {

// Takes the service as a shared pointer by value, so the coroutine's frame keeps it alive until
// the formatted text arrives, even though the caller's pointer is a temporary.
QCoro::Task<QString> displayAmount(std::shared_ptr<CurrencyDisplayService> currency, double amount, bool withSymbol) {
  co_return co_await currency->formatAmount(amount, withSymbol);
}

// Callers name both types, since Stored cannot be deduced from the argument. The order is kept and
// an empty list gives an empty list.
template <class Model, class Stored>
std::vector<Stored> storedAsIs(const std::vector<Model>& models) {
  std::vector<Stored> out;
  out.reserve(models.size());
  for (const Model& m : models) out.push_back(m.toStoredAsIs());
  return out;
}

}  // namespace

LedgerPageDeps ledgerPageDeps(AppProviders& providers) {
  ServiceRegistry& registry = providers.registry();
  LedgerPageDeps deps;
  deps.leaseBloc = [&registry] { return registry.get<LeaseBloc>(); };
  deps.ledgerBloc = providers.lazy<LedgerBloc>();
  deps.propertyBloc = providers.lazy<PropertyBloc>();
  // The check happens now but the lookup happens on use: flags registered after this call are not
  // picked up by a bundle already built.
  if (registry.isRegistered<ShowcaseFlags>()) deps.showcase = [&registry] { return registry.get<ShowcaseFlags>(); };
  if (registry.isRegistered<PropertyLogBloc>())
    deps.propertyLogBloc = [&registry] { return registry.get<PropertyLogBloc>(); };
  if (registry.isRegistered<CurrencyDisplayService>()) {
    // The registry is asked again for each amount, so the callback itself holds no service.
    deps.services.formatAmount = [&registry](double amount, bool withSymbol) {
      return displayAmount(registry.get<CurrencyDisplayService>(), amount, withSymbol);
    };
  }
  deps.services.exportContract = [&registry](QWidget* context, const ContractModel& contract, const LedgerData& data,
                                             const std::vector<PropertyLogEntity>& logs,
                                             std::function<QString(const std::string&)> propertyNameFor) {
    // Built anew for each export from the data passed in, and dropped unused if the property
    // lookup below fails.
    ReportRecords records;
    records.contracts = storedAsIs<ContractModel, Contract>(data.contracts);
    records.agreements = storedAsIs<AgreementModel, Agreement>(data.agreements);
    records.payments = storedAsIs<PaymentModel, Payment>(data.payments);
    records.tenants = storedAsIs<TenantModel, Tenant>(data.tenants);
    // Log entries need a clock to become stored records, so the system clock steps in when none is
    // registered.
    const std::shared_ptr<Clock> clock = registry.isRegistered<Clock>() ? registry.get<Clock>() : systemClock();
    for (const PropertyLogEntity& log : logs) records.logs.push_back(log.toStoredRecord(*clock));
    // The nodes the user may read, for the names and owners up each contract's chain; no document without them.
    auto properties = registry.get<VisibleProperties>()->rows<Property>();
    if (!properties) {
      showToast(context, QString::fromStdString(properties.failure().message), {.isError = true});
      return;
    }
    // value() is reached only after the failure branch has returned; the rows are moved out, so
    // the result must not be read afterwards.
    records.properties = std::move(properties).value();
    // A contract without a property passes an empty page property id. The contract being exported
    // travels separately from the full list in the records.
    showLedgerExportOptions(context, {.pagePropertyId = contract.propertyId.value_or(""),
                                      .records = std::move(records),
                                      .propertyNameFor = std::move(propertyNameFor),
                                      .contract = contract.toStoredAsIs()});
  };
  // Unlike the callbacks above, this takes the clock object itself at build time, so a later
  // registration does not change it.
  if (registry.isRegistered<Clock>()) deps.services.clock = registry.get<Clock>();
  // The completion flows run on the lease screens' services (currency, settings, timings).
  deps.services.view = leaseTabDeps(providers).view;
  // The navigator is looked up at the moment of the push; while there is none, the request is
  // dropped silently.
  deps.services.push = [](const std::string& location, ExtraMap extra) {
    if (Navigator* nav = appNavigator()) nav->push(location, std::move(extra));
  };
  return deps;
}

}  // namespace tenvora
