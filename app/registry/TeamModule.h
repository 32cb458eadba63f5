#pragma once
#include <QCoroTask>

#include <memory>

#include "app/registry/ServiceRegistry.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// The team list: TeamMembersBloc as a factory over its three use cases.
QCoro::Task<> registerTeamModule(ServiceRegistry& registry);
// Access grants: remote source, repository, the four use cases and TeamAccessBloc as a factory.
QCoro::Task<> registerAccessGrantModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock);

}  // namespace tenvora
