/*
 * Builds the dependency structs that the dashboard and the catalogue work with, so that neither
 * has to know the service registry. The bloc fields hold lazy getters, the store and visibility
 * services are resolved at once, and the amount and rate functions look their services up on each
 * call. Those two functions keep a raw registry pointer, so the registry must outlive the returned
 * struct.
 */
#include "app/home/DashboardWiring.h"

#include "app/providers/AppProviders.h"
#include "core/data/repository/DataRepository.h"
#include "features/finance/presentation/summary/SummaryBloc.h"
#include "features/finance/presentation/summary/TotalSummaryBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/domain/VisibleProperties.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/settings/data/ExchangeRateService.h"
#include "features/settings/domain/CurrencyDisplayService.h"
#include "features/settings/domain/SettingsRepository.h"

namespace tenvora {

DashboardDeps dashboardDepsOf(AppProviders& providers) {
  ServiceRegistry* registry = &providers.registry();
  DashboardDeps deps;
  deps.propertyBloc = providers.lazy<PropertyBloc>();
  deps.ledgerBloc = providers.lazy<LedgerBloc>();
  deps.totalSummaryBloc = providers.lazy<TotalSummaryBloc>();
  deps.data = registry->get<DataRepository>();
  deps.visible = registry->get<VisibleProperties>();
  deps.clock = registry->isRegistered<Clock>() ? registry->get<Clock>() : systemClock();
  // Both coroutines read the captured registry before their first co_await, so a resumed call
  // doesn't depend on the lambda object still existing.
  deps.formatAmount = [registry](double amount) -> QCoro::Task<QString> {
    auto display = registry->get<CurrencyDisplayService>();
    if (!display) co_return QStringLiteral("---");
    co_return co_await display->formatAmount(amount);
  };
  // One rate per computation, from the stored amounts' currency into the shown one.
  deps.displayRate = [registry]() -> QCoro::Task<std::optional<double>> {
    auto settings = registry->get<SettingsRepository>();
    auto rates = registry->get<ExchangeRateService>();
    // An empty result means that no rate could be had: a service or the settings are unavailable,
    // or the lookup failed.
    if (!settings || !rates) co_return std::nullopt;
    const auto current = settings->getSettings();
    if (!current.ok()) co_return std::nullopt;
    const std::string from = current.value().baseCurrencyCode;
    const std::string to = current.value().selectedCurrencyCode;
    // Equal codes need no lookup; the rate is exactly 1.0.
    if (from == to) co_return 1.0;
    const Result<double> rate = co_await rates->getRate(from, to);
    if (!rate.ok()) co_return std::nullopt;
    co_return rate.value();
  };
  return deps;
}

CatalogueDeps withUnitCounts(CatalogueDeps deps, AppProviders& providers) {
  auto summary = providers.lazy<SummaryBloc>();
  auto totals = providers.lazy<TotalSummaryBloc>();
  // A handler the caller has already set wins. The getter runs when a request is made, and a null
  // bloc drops the request.
  if (!deps.neighbours.requestPropertyCounts)
    deps.neighbours.requestPropertyCounts = [summary](PropertyType type) {
      if (auto bloc = summary()) bloc->add(GetPropertyCounts{type, std::nullopt});
    };
  if (!deps.neighbours.clearTotalCounts)
    deps.neighbours.clearTotalCounts = [totals] {
      if (auto bloc = totals()) bloc->add(ClearTotalCountsCache{});
    };
  return deps;
}

}  // namespace tenvora
