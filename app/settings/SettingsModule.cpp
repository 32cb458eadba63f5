#include "app/settings/SettingsModule.h"

#include <QtGlobal>

#include "app/settings/CountryCurrencyService.h"
#include "app/settings/ExchangeRateService.h"
#include "app/settings/SettingsBloc.h"
#include "app/settings/SettingsUseCases.h"
#include "core/backend/http/HttpClient.h"
#include "core/backend/http/NetworkHttpClient.h"
#include "core/platform/Preferences.h"

namespace tenvora {

std::string exchangeRatesUrl() { return qEnvironmentVariable("TENVORA_RATES_URL", TENVORA_RATES_URL).toStdString(); }

QCoro::Task<> registerSettingsModule(ServiceRegistry& registry, std::shared_ptr<HttpClient> httpClient) {
  auto* r = &registry;
  r->registerLazySingleton<CountryCurrencyService>([] { return std::make_shared<CountryCurrencyService>(); });
  r->registerLazySingleton<ExchangeRateService>([http = std::move(httpClient)]() mutable {
    if (!http) http = std::make_shared<NetworkHttpClient>();
    return std::make_shared<ExchangeRateService>(exchangeRatesUrl(), http);
  });
  r->registerLazySingleton<SettingsLocalDataSource>(
      [r] { return std::make_shared<SettingsLocalDataSourceImpl>(r->get<Preferences>()); });
  r->registerLazySingleton<SettingsRepository>(
      [r] { return std::make_shared<SettingsRepositoryImpl>(r->get<SettingsLocalDataSource>()); });
  r->registerLazySingleton<GetSettingsUseCase>(
      [r] { return std::make_shared<GetSettingsUseCase>(r->get<SettingsRepository>()); });
  r->registerLazySingleton<SaveSettingsUseCase>(
      [r] { return std::make_shared<SaveSettingsUseCase>(r->get<SettingsRepository>()); });
  r->registerFactoryParam<SettingsBloc, std::string>([r](std::optional<std::string> countryCode) {
    return std::make_shared<SettingsBloc>(std::move(countryCode), r->get<CountryCurrencyService>(),
                                          r->get<GetSettingsUseCase>(), r->get<SaveSettingsUseCase>(),
                                          SettingsAccountAccess{});
  });
  co_return;
}

}  // namespace tenvora
