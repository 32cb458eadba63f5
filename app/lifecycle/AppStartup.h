#pragma once
#include <QCoroTask>

#include "app/registry/ConfigureDependencies.h"
#include "features/version/domain/VersionGate.h"

namespace tenvora {

struct StartupOutcome {
  bool configured = false;  // false: the registry could not be filled; nothing may start
  VersionGateOutcome gate;  // blocked: only the version-blocked view runs
};

// Start-up up to the view tree: fill the registry, ask the version gate, then (unless this
// version is switched off) the notification step, the lifecycle observation and the state-holder
// observer.
QCoro::Task<StartupOutcome> startApplication(ServiceRegistry& registry, PlatformServices platform);

}  // namespace tenvora
