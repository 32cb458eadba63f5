/*
 * Fills the details page's dependency struct from the registry. Most optional services are looked
 * up first, and one that is not registered leaves its field as DetailsDeps initialises it. The
 * stored lambdas go back to the registry or settings when called, so the registry must outlive the
 * returned struct.
 */
#include "app/tabview/DetailsWiring.h"

#include "app/providers/AppProviders.h"
#include "core/foundation/Clock.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/settings/domain/CurrencyDisplayService.h"
#include "features/settings/presentation/SettingsBloc.h"

namespace tenvora {

DetailsDeps detailsDeps(AppProviders& providers) {
  ServiceRegistry& registry = providers.registry();
  DetailsDeps deps;
  deps.propertyBloc = providers.lazy<PropertyBloc>();
  if (registry.isRegistered<PropertyLogBloc>()) deps.makeLogBloc = [&registry] { return registry.get<PropertyLogBloc>(); };
  if (registry.isRegistered<CurrencyDisplayService>()) {
    deps.env.formatAmount = [&registry](double amount) -> QCoro::Task<QString> {
      // The coroutine's own local holds the service across the await, while the captured registry
      // is read only before it suspends.
      auto service = registry.get<CurrencyDisplayService>();
      co_return co_await service->formatAmount(amount);
    };
  }
  if (registry.isRegistered<SettingsBloc>()) {
    auto settings = providers.lazy<SettingsBloc>();
    // Read on every call, so a changed base currency shows without rebuilding the deps.
    deps.env.baseCurrency = [settings] { return QString::fromStdString(settings()->state().settings.baseCurrencyCode); };
  }
  if (registry.isRegistered<Clock>()) deps.env.clock = registry.get<Clock>();
  // Tests put a chooser of their own in the registry; the application uses the desktop dialog.
  if (registry.isRegistered<PictureChooser>()) deps.chooser = registry.get<PictureChooser>();
  return deps;
}

}  // namespace tenvora
