/*
 * Registers how the settings services are made, from preferences and rates up to SettingsBloc.
 * Nothing is built during registration: each lambda fetches its own dependencies from the registry
 * when its service is first needed. The order of the lines is therefore free, but preferences, the
 * user session and the session store must be registered before a service that uses them is
 * requested. The lambdas keep the registry's address, so it must not move.
 */
#include "app/settings/SettingsModule.h"

#include <QtGlobal>

#include "core/backend/http/HttpClient.h"
#include "core/backend/http/NetworkHttpClient.h"
#include "core/platform/Preferences.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/UserSession.h"
#include "features/settings/data/ExchangeRateService.h"
#include "features/settings/data/SettingsRepositoryImpl.h"
#include "features/settings/domain/CurrencyDisplayService.h"
#include "features/settings/domain/SettingsUseCases.h"
#include "features/settings/presentation/SettingsBloc.h"

namespace tenvora {

// Each callback shares ownership of the object it reads. The user is looked up at every call, so a
// sign-in or sign-out is seen without building this again; with nobody signed in the first
// callback gives nullopt.
SettingsAccountAccess settingsAccountAccess(std::shared_ptr<UserSession> session,
                                            std::shared_ptr<AuthLocalDataSource> store) {
  return {
      [session] { return session->user() ? std::optional<std::string>(session->user()->userId) : std::nullopt; },
      [store] { return store->getLastLoggedInUserId(); },
      [store](std::string id) { return store->saveLastLoggedInUserId(std::move(id)); },
  };
}

// The build's address is used when the variable is not set at all.
std::string exchangeRatesUrl() { return qEnvironmentVariable("TENVORA_RATES_URL", TENVORA_RATES_URL).toStdString(); }

QCoro::Task<> registerSettingsModule(ServiceRegistry& registry, std::shared_ptr<HttpClient> httpClient) {
  auto* r = &registry;
  r->registerLazySingleton<CountryCurrencyService>([] { return std::make_shared<CountryCurrencyService>(); });
  // The lambda is mutable because it owns the client and may fill it in: without a given client,
  // the network one is made only when the rate service is first requested.
  r->registerLazySingleton<ExchangeRateService>([http = std::move(httpClient)]() mutable {
    if (!http) http = std::make_shared<NetworkHttpClient>();
    return std::make_shared<ExchangeRateService>(exchangeRatesUrl(), http);
  });
  r->registerLazySingleton<SettingsLocalDataSource>(
      [r] { return std::make_shared<SettingsLocalDataSourceImpl>(r->get<Preferences>()); });
  r->registerLazySingleton<ShowcaseFlags>([r] { return std::make_shared<ShowcaseFlags>(r->get<Preferences>()); });
  r->registerLazySingleton<SettingsRepository>(
      [r] { return std::make_shared<SettingsRepositoryImpl>(r->get<SettingsLocalDataSource>()); });
  r->registerLazySingleton<CurrencyDisplayService>([r] {
    return std::make_shared<CurrencyDisplayService>(r->get<SettingsRepository>(), r->get<ExchangeRateService>(),
                                                    r->get<CountryCurrencyService>());
  });
  r->registerLazySingleton<GetSettingsUseCase>(
      [r] { return std::make_shared<GetSettingsUseCase>(r->get<SettingsRepository>()); });
  r->registerLazySingleton<SaveSettingsUseCase>(
      [r] { return std::make_shared<SaveSettingsUseCase>(r->get<SettingsRepository>()); });
  // A factory, so each request makes a new bloc with its own country code, while the services
  // passed to it are the shared singletons.
  r->registerFactoryParam<SettingsBloc, std::string>([r](std::optional<std::string> countryCode) {
    // ReminderControls is optional and checked at each creation: if registered, the bloc gets a
    // copy, otherwise a default-made one.
    return std::make_shared<SettingsBloc>(std::move(countryCode), r->get<CountryCurrencyService>(),
                                          r->get<GetSettingsUseCase>(), r->get<SaveSettingsUseCase>(),
                                          settingsAccountAccess(r->get<UserSession>(), r->get<AuthLocalDataSource>()),
                                          r->isRegistered<ReminderControls>() ? *r->get<ReminderControls>() : ReminderControls{});
  });
  // Nothing is awaited above; this statement is what makes the function a coroutine, as its return
  // type needs.
  co_return;
}

}  // namespace tenvora
