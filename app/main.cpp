#include <QApplication>

#include <cstdio>

#include "app/crash/CrashReporting.h"
#include "core/foundation/CrashReport.h"

namespace tenvora {
int runAppBody(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tenvora");
  QApplication::setApplicationVersion(TENVORA_VERSION);
  CrashOptions options;
  configureCrashReporting(options, qEnvironmentVariable("TENVORA_CRASH_DSN", TENVORA_CRASH_DSN));
  setCrashReporter(std::make_shared<CrashReportSender>(options));
  std::printf("Tenvora %s\n", TENVORA_VERSION);
  if (qEnvironmentVariableIsSet("TENVORA_EXIT_AFTER_START")) return 0;
  return app.exec();
}
}  // namespace tenvora

int main(int argc, char** argv) { return tenvora::runAppBody(argc, argv); }
