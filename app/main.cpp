#include <QApplication>
#include <QCoroTask>

#include <cstdio>

#include "app/crash/AppBlocObserver.h"
#include "app/crash/CrashReporting.h"
#include "app/registry/ConfigureDependencies.h"
#include "app/registry/ServiceRegistry.h"
#include "app/theme/AppTheme.h"
#include "app/version/VersionBlockedApp.h"
#include "app/version/VersionGate.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/CrashReport.h"

namespace tenvora {
namespace {

QCoro::Task<VersionGateOutcome> startServices(ServiceRegistry& registry, bool& configured) {
  const auto filled = co_await configureDependencies(registry, defaultPlatformServices());
  configured = filled.ok();
  if (!configured) {
    consoleLine("❌ Start-up failed: " + filled.failure().message);
    co_return VersionGateOutcome{};
  }
  co_return co_await checkVersionAtStart([&registry] { return registry.get<CheckAppVersionUseCase>(); });
}

}  // namespace

int runAppBody(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tenvora");
  QApplication::setApplicationVersion(TENVORA_VERSION);
  CrashOptions options;
  configureCrashReporting(options, qEnvironmentVariable("TENVORA_CRASH_DSN", TENVORA_CRASH_DSN));
  setCrashReporter(std::make_shared<CrashReportSender>(options));
  applyTheme(app, true);

  bool configured = false;
  const VersionGateOutcome gate = QCoro::waitFor(startServices(serviceRegistry(), configured));
  if (!configured) return 1;
  // Holders made from here on report their transitions and errors.
  setBlocObserver(std::make_shared<AppBlocObserver>());
  std::printf("Tenvora %s\n", TENVORA_VERSION);
  if (qEnvironmentVariableIsSet("TENVORA_EXIT_AFTER_START")) return 0;
  if (gate.blocked) {
    VersionBlockedApp blocked(QString::fromStdString(gate.message), gate.downloadUrl);
    blocked.show();
    return app.exec();
  }
  return app.exec();
}

}  // namespace tenvora

int main(int argc, char** argv) { return tenvora::runAppBody(argc, argv); }
