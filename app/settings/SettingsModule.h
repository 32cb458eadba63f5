#pragma once
#include <memory>

#include "app/registry/ServiceRegistry.h"

namespace tenvora {

class AuthLocalDataSource;
class HttpClient;
class UserSession;
struct SettingsAccountAccess;

// Registers the settings services (lazy singletons) and SettingsBloc (a factory taking an
// optional country code). Needs the preferences store in the registry. The exchange rates go
// through httpClient, or a network client made on first need when none is given.
QCoro::Task<> registerSettingsModule(ServiceRegistry& registry, std::shared_ptr<HttpClient> httpClient = nullptr);

// Who is signed in, from the session; the last signed-in user id, from the session store.
SettingsAccountAccess settingsAccountAccess(std::shared_ptr<UserSession> session,
                                            std::shared_ptr<AuthLocalDataSource> store);

// The exchange-rate service address: TENVORA_RATES_URL from the environment, else the build's.
std::string exchangeRatesUrl();

}  // namespace tenvora
