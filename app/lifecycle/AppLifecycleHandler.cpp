/*
 * Translates Qt's application signals into the program's own lifecycle states, logs each one, and
 * on a resume checks the session and posts the outcome to the auth holder. The single static
 * instance is armed in two independent ways: setSessionCheck() supplies the services and init()
 * connects the signals. Without the services a resume is just logged. dispose() undoes both, after
 * which init() may run again.
 */
#include "app/lifecycle/AppLifecycleHandler.h"

#include <QGuiApplication>

#include "core/foundation/AppLog.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/domain/usecases/CheckGracePeriodUseCase.h"
#include "features/auth/presentation/AuthBloc.h"

namespace tenvora {

AppLifecycleHandler& AppLifecycleHandler::instance() {
  static AppLifecycleHandler handler;
  return handler;
}

void AppLifecycleHandler::init() {
  if (initialized_) {
    consoleLine("⚠️ AppLifecycleHandler already initialized. Skipping.");
    return;
  }
  // The application object must exist before init() is called, because both connections are made
  // on it here.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    stateConnection_ = connect(app, &QGuiApplication::applicationStateChanged, this,
                               [this](Qt::ApplicationState s) { didChangeAppLifecycleState(fromApplicationState(s)); });
    // Qt has no application state for the end of the program, so detached comes from this separate
    // signal.
    quitConnection_ = connect(app, &QCoreApplication::aboutToQuit, this,
                              [this] { didChangeAppLifecycleState(AppLifecycleState::detached); });
  }
  initialized_ = true;
  consoleLine("✅ AppLifecycleHandler initialized");
}

void AppLifecycleHandler::dispose() {
  // The handler outlives the application object; the session check's services (and the network
  // client behind them) must not, or their network thread still runs when the application is gone.
  deps_ = {};
  // The services above are released even when init() never ran, since they can be set without it.
  if (!initialized_) return;
  // Without the disconnects, a later init() would deliver each state twice.
  disconnect(stateConnection_);
  disconnect(quitConnection_);
  initialized_ = false;
  consoleLine("🧹 AppLifecycleHandler disposed");
}

AppLifecycleState AppLifecycleHandler::fromApplicationState(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::paused;
  }
  // Reached for a value outside the four cases; inactive is logged without starting a session
  // check.
  return AppLifecycleState::inactive;
}

void AppLifecycleHandler::didChangeAppLifecycleState(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::detached: consoleLine("🔌 App DETACHED"); break;
    case AppLifecycleState::resumed:
      consoleLine("✅ App RESUMED - Performing smart sync");
      // The task is not awaited: it runs on by itself after its first suspension, so it has to
      // catch its own exceptions.
      checkSessionOnResume();
      break;
    case AppLifecycleState::inactive: consoleLine("⏸️ App INACTIVE"); break;
    case AppLifecycleState::hidden: consoleLine("👁️ App HIDDEN"); break;
    case AppLifecycleState::paused: consoleLine("⏸️ App PAUSED (backgrounded)"); break;
  }
}

QCoro::Task<> AppLifecycleHandler::checkSessionOnResume() {
  // The local copy keeps the services alive across the wait, even if dispose() or
  // setSessionCheck() replaces the member meanwhile.
  const SessionCheckDeps deps = deps_;
  if (!deps.session || !deps.session->user() || !deps.checkGracePeriod || !deps.authBloc) co_return;
  try {
    const auto expired = co_await (*deps.checkGracePeriod)();
    // The holder may have been closed during the wait, and then no event is added.
    if (deps.authBloc->isClosed()) co_return;
    // Just a successful answer of true ends the session. A failed check or an answer of false both
    // lead to the refresh request.
    if (expired.ok() && expired.value()) {
      deps.authBloc->add(SessionExpiredWhileInactive{"Your session expired while the app was inactive. Please log in again."});
    } else {
      deps.authBloc->add(SessionRefreshRequested{});
    }
  } catch (const std::exception& e) {
    consoleLine(std::string("❌ Session check on resume failed: ") + e.what());
  }
}

}  // namespace tenvora
