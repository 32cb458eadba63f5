/*
 * Runs the start-up steps in sequence and stops early with whatever outcome was reached. A failed
 * fill returns with configured false; a blocked version returns with configured true and the gate
 * marked blocked.
 */
#include "app/lifecycle/AppStartup.h"

#include "app/crash/AppBlocObserver.h"
#include "app/lifecycle/StartupNotifications.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/BlocObserver.h"

namespace tenvora {

QCoro::Task<StartupOutcome> startApplication(ServiceRegistry& registry, PlatformServices platform) {
  StartupOutcome out;
  consoleLine("ℹ️ Skipping AdMob SDK initialization on unsupported platform.");
  // Copied before platform is moved away on the next line, because the notification step still
  // needs it.
  const auto clock = platform.clock;
  const auto filled = co_await configureDependencies(registry, std::move(platform));
  if (!filled.ok()) {
    consoleLine("❌ Start-up failed: " + filled.failure().message);
    co_return out;
  }
  out.configured = true;
  consoleLine("✅ Dependencies initialized");
  ServiceRegistry* r = &registry;
  // The use case is looked up when the gate asks for it, which must be after the registry is
  // filled.
  out.gate = co_await checkVersionAtStart([r] { return r->get<CheckAppVersionUseCase>(); });
  if (out.gate.blocked) co_return out;
  co_await runNotificationAndLifecycleStep(registry, clock);
  // Holders made from here on report their transitions and errors.
  setBlocObserver(std::make_shared<AppBlocObserver>());
  co_return out;
}

}  // namespace tenvora
