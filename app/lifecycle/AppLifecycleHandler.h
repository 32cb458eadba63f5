#pragma once
#include <QMetaObject>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tenvora {

class AuthBloc;
class CheckGracePeriodUseCase;
class UserSession;

enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };

// What the session check on resume needs.
struct SessionCheckDeps {
  std::shared_ptr<UserSession> session;
  std::shared_ptr<CheckGracePeriodUseCase> checkGracePeriod;
  std::shared_ptr<AuthBloc> authBloc;
};

// Observes the application's lifecycle: the application state (active: resumed, inactive,
// hidden, suspended: paused) and the end of the event loop (detached). Each change writes one
// console line; a resume checks the session.
class AppLifecycleHandler : public QObject {
 public:
  static AppLifecycleHandler& instance();

  void init();
  void dispose();
  bool initialized() const { return initialized_; }
  void setSessionCheck(SessionCheckDeps deps) { deps_ = std::move(deps); }

  void didChangeAppLifecycleState(AppLifecycleState state);
  static AppLifecycleState fromApplicationState(Qt::ApplicationState state);

  // Ends at once with nobody signed in; otherwise ends the session when the grace period ran out,
  // else asks for a refresh. Never throws.
  QCoro::Task<> checkSessionOnResume();

 private:
  bool initialized_ = false;
  SessionCheckDeps deps_;
  QMetaObject::Connection stateConnection_, quitConnection_;
};

}  // namespace tenvora
