#include <QApplication>
#include <QCoroTask>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include "app/crash/CrashReporting.h"
#include "app/lifecycle/AppStartup.h"
#include "app/lifecycle/LocalStorePage.h"
#include "app/lifecycle/StartupLooks.h"
#include "app/lifecycle/StartupPrefetch.h"
#include "app/links/InviteSignOutPrompt.h"
#include "app/links/SingleInstanceLinks.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "app/root/RootApp.h"
#include "app/theme/AppTheme.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/CrashReport.h"
#include "core/platform/FilePreferences.h"
#include "core/platform/ProductFolder.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/version/presentation/VersionBlockedApp.h"

namespace tenvora {
namespace {

// The start-up bench's stop: once a frame of the route's page has been painted, leave with code 0.
class ExitOnFirstPaint : public QObject {
 public:
  ExitOnFirstPaint(RootApp& root, std::string path) : root_(root), path_(std::move(path)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_ || root_.router().currentPath() != path_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* view = root_.router().view();
    if (widget && (widget == view || view->isAncestorOf(widget))) {
      done_ = true;
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    return false;
  }

 private:
  RootApp& root_;
  std::string path_;
  bool done_ = false;
};

}  // namespace

int runAppBody(int argc, char** argv) {
  // Tenants' names, phones and payments: every file this process makes is its user's alone.
  restrictNewFilesToOwner();
  StartupPrefetch prefetch;
  QApplication app(argc, argv);
  // The application's font database ends the font configuration as it goes; a start that leaves early (a
  // hand-over) would have the prefetch thread still loading it then.
  const auto joinPrefetch = qScopeGuard([&prefetch] { prefetch.join(); });
  QApplication::setApplicationName("Tenvora");
  QApplication::setApplicationVersion(TENVORA_VERSION);
  // Lets the desktop match the window to the installed entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("tenvora"));

  // One instance per user and product folder: a later start hands its link over and ends.
  // "--forward-only" (scripts/run) ends with 3 instead of starting when no instance runs.
  const QStringList instancePaths = SingleInstanceLinks::socketPaths(productFolder());
  const std::optional<std::string> startLink = SingleInstanceLinks::startLinkFrom(app.arguments());
  if (app.arguments().contains(QStringLiteral("--forward-only"))) {
    return SingleInstanceLinks::forward(instancePaths, startLink) ? 0 : 3;
  }
  SingleInstanceLinks::Role role = SingleInstanceLinks::Role::primary;
  std::shared_ptr<SingleInstanceLinks> links = SingleInstanceLinks::claim(instancePaths, startLink, role);
  if (role == SingleInstanceLinks::Role::forwarded) {
    std::printf("Tenvora is already running: handed over to it\n");
    return 0;
  }
  prefetch.applicationReady();  // the fonts load while the registry fills
  CrashOptions options;
  configureCrashReporting(options, qEnvironmentVariable("TENVORA_CRASH_DSN", TENVORA_CRASH_DSN));
  setCrashReporter(std::make_shared<CrashReportSender>(options));

  // A local store that cannot be opened as it is holds start-up on its page until it is set aside or the user quits.
  {
    bool ready = false;
    auto storePage = LocalStorePage::forCurrentStore(systemClock(), {.ready = [&ready] {
                                                                       ready = true;
                                                                       QCoreApplication::exit(0);
                                                                     },
                                                                     .quit = [] { QCoreApplication::exit(0); }});
    if (storePage) {
      prefetch.join();
      applyStoredLooks(app, *FilePreferences::openDefault());
      storePage->resize(720, 640);
      storePage->show();
      const int code = app.exec();
      if (!ready) return code;
    }
  }
  const StartupOutcome started = QCoro::waitFor(startApplication(serviceRegistry(), defaultPlatformServices()));
  prefetch.join();
  applyTheme(app, true);
  if (!started.configured) return 1;
  std::printf("Tenvora %s\n", TENVORA_VERSION);
  if (qEnvironmentVariableIsSet("TENVORA_EXIT_AFTER_START")) return 0;
  if (started.gate.blocked) {
    VersionBlockedApp blocked(QString::fromStdString(started.gate.message), started.gate.downloadUrl);
    blocked.show();
    return app.exec();
  }
  serviceRegistry().registerSingleton<IncomingLinkSource>(links);
  AppProviders providers(serviceRegistry());
  RootApp::Options rootOptions;
  // Bench-only settings: the splash's hold and the route whose first painted frame ends the run.
  if (qEnvironmentVariableIsSet("TENVORA_BENCH_SPLASH_HOLD_MS")) {
    rootOptions.splashHold = std::chrono::milliseconds(qEnvironmentVariableIntValue("TENVORA_BENCH_SPLASH_HOLD_MS"));
  }
  RootApp root(providers, rootOptions);
  std::unique_ptr<ExitOnFirstPaint> benchStop;
  if (qEnvironmentVariableIsSet("TENVORA_BENCH_EXIT_ON_PAINT")) {
    benchStop = std::make_unique<ExitOnFirstPaint>(root, qEnvironmentVariable("TENVORA_BENCH_EXIT_ON_PAINT").toStdString());
    app.installEventFilter(benchStop.get());
  }
  InviteSignOutPrompt invitePrompt(root.inviteLinks(), providers.get<AuthBloc>(), &root);
  links->setOnRaise([&root] {
    root.showNormal();
    root.raise();
    root.activateWindow();
  });
  root.resize(1100, 760);
  root.show();
  const int code = app.exec();
  if (benchStop) app.removeEventFilter(benchStop.get());
  return code;
}

}  // namespace tenvora

int main(int argc, char** argv) { return tenvora::runAppBody(argc, argv); }
