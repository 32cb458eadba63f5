/*
 * Runs notifications, lifecycle observation and reminders as separate stages, each catching its
 * own exceptions so that the next can still be reached. The first stage leaves a flag that decides
 * whether reminders are scheduled at the end.
 */
#include "app/lifecycle/StartupNotifications.h"

#include "app/lifecycle/AppLifecycleHandler.h"
#include "app/registry/ServiceRegistry.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/CrashReport.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/data/SessionConfigService.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/domain/usecases/CheckGracePeriodUseCase.h"
#include "features/auth/presentation/AuthBloc.h"

namespace tenvora {
namespace {
// The console line is written even when no crash reporter is set.
void report(const std::string& error) {
  consoleLine("❌ Failed to initialize: " + error);
  if (auto reporter = crashReporter()) reporter->captureException({"Exception", error, {}}, {});
}
}  // namespace

QCoro::Task<> runNotificationAndLifecycleStep(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  std::shared_ptr<StartupNotifications> steps;
  if (registry.isRegistered<StartupNotifications>()) steps = registry.get<StartupNotifications>();
  // Cleared just by an exception: missing steps, or an initialize that answers false, leave it
  // true.
  bool notificationsReady = true;
  try {
    if (steps && steps->initialize) {
      // An answer of false omits the success line but permissions are still requested; an
      // exception skips them.
      if (co_await steps->initialize()) consoleLine("✅ Notifications initialized successfully");
    }
    if (steps && steps->requestPermissions) {
      consoleLine(co_await steps->requestPermissions() ? "✅ Permissions granted" : "⚠️ Permissions not fully granted");
    }
  } catch (const std::exception& e) {
    report(e.what());
    notificationsReady = false;
  }

  auto& lifecycle = AppLifecycleHandler::instance();
  try {
    // The lookups finish before setSessionCheck() is called, so if one throws, no half-filled set
    // is installed.
    const auto store = registry.get<AuthLocalDataSource>();
    lifecycle.setSessionCheck({registry.get<UserSession>(),
                               std::make_shared<CheckGracePeriodUseCase>(store, registry.get<SessionConfigService>(),
                                                                         clock ? clock : systemClock()),
                               registry.get<AuthBloc>()});
  } catch (const std::exception& e) {
    report(e.what());
  }
  // Stands outside the try block, so observation starts even when the services could not be
  // gathered; a resume then ends its check at once if none were set earlier.
  lifecycle.init();
  consoleLine("✅ AppLifecycleHandler initialized");

  // Reminders need a notification stage that did not throw.
  if (!notificationsReady || !steps || !steps->scheduleReminders) co_return;
  try {
    const auto session = registry.get<UserSession>();
    // With nobody signed in there is no one to remind, and the stage ends quietly.
    if (session->user()) {
      consoleLine("ℹ️ User is logged in. Scheduling notifications...");
      co_await steps->scheduleReminders();
    }
  } catch (const std::exception& e) {
    report(e.what());
  }
}

}  // namespace tenvora
