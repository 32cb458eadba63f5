#include <QApplication>
#include <QCoroTask>

#include <cstdio>

#include "app/crash/CrashReporting.h"
#include "app/lifecycle/AppStartup.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "app/root/RootApp.h"
#include "app/theme/AppTheme.h"
#include "app/version/VersionBlockedApp.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/CrashReport.h"

namespace tenvora {

int runAppBody(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tenvora");
  QApplication::setApplicationVersion(TENVORA_VERSION);
  CrashOptions options;
  configureCrashReporting(options, qEnvironmentVariable("TENVORA_CRASH_DSN", TENVORA_CRASH_DSN));
  setCrashReporter(std::make_shared<CrashReportSender>(options));
  applyTheme(app, true);

  const StartupOutcome started = QCoro::waitFor(startApplication(serviceRegistry(), defaultPlatformServices()));
  if (!started.configured) return 1;
  std::printf("Tenvora %s\n", TENVORA_VERSION);
  if (qEnvironmentVariableIsSet("TENVORA_EXIT_AFTER_START")) return 0;
  if (started.gate.blocked) {
    VersionBlockedApp blocked(QString::fromStdString(started.gate.message), started.gate.downloadUrl);
    blocked.show();
    return app.exec();
  }
  AppProviders providers(serviceRegistry());
  RootApp root(providers);
  root.resize(1100, 760);
  root.show();
  return app.exec();
}

}  // namespace tenvora

int main(int argc, char** argv) { return tenvora::runAppBody(argc, argv); }
