/*
 * Gives SettingsBloc a creator of its own and closes the holders made when the providers go away.
 */
#include "app/providers/AppProviders.h"

#include "features/auth/domain/UserSession.h"
#include "features/settings/presentation/SettingsBloc.h"

namespace tenvora {

AppProviders::AppProviders(ServiceRegistry& registry) : registry_(registry) {
  setCreator<SettingsBloc>([this] {
    auto bloc = registry_.get<SettingsBloc>();
    bloc->add(LoadSettings{});
    return bloc;
  });
}

AppProviders::~AppProviders() {
  // A later holder may use an earlier one, so the last made is closed first.
  for (auto it = closers_.rbegin(); it != closers_.rend(); ++it) (*it)();
}

std::shared_ptr<UserSession> AppProviders::userSession() { return registry_.get<UserSession>(); }

}  // namespace tenvora
