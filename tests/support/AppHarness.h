#pragma once
#include <QSize>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ui/navigation/PageRegistry.h"
#include "core/ui/navigation/RouteArgs.h"
#include "tools/local_backend/LocalBackend.h"

namespace tenvora {
class AppProviders;
class Clock;
class AppRouter;
class AuthBloc;
class IncomingLinkSource;
class InviteSignOutPrompt;
class LocalStorePage;
class MemorySecureStore;
class RootApp;
class SecureStore;
class ServiceRegistry;
namespace local {
class LocalBackendHarness;
}
}  // namespace tenvora

namespace tenvora::test {

class FakeClock;
class TempHome;

// The whole application against the in-process stand-in, offscreen: a temp product folder, a
// temp preferences file, the in-memory secure store, then the real start-up (configureDependencies,
// version gate, lifecycle), AppProviders and RootApp. Link `tenvora_app_harness` to use it.
//
//   test::AppHarness app;
//   ASSERT_TRUE(app.start());
//   app.passSplash();                       // signed out: "/login"
//   ASSERT_TRUE(app.signInAsLandlord());    // now "/home"
//   app.push("/team-management");
//   auto* page = app.page<TeamManagementPage>();
//
// Everything waits on the real event loop (loopback requests take real time); no call sleeps a
// fixed time. Timers of the application are fired by calling their handlers (passSplash).
class AppHarness {
 public:
  struct Options {
    QSize windowSize{1000, 720};
    bool keychainBacked = false;  // the in-memory store answers as an operating-system keychain
    bool persistentBackend = false;  // the stand-in keeps its data in a folder, so backend().restart() works
    // Makes the secure store of each start (none: the in-memory store, kept across restarts).
    std::function<std::shared_ptr<SecureStore>()> makeSecureStore = {};
    // Pages the test plugs in before the features' own (a later registration replaces them).
    std::function<void(PageRegistry&)> pages{};
    // The links the platform hands the application (none: no link source is registered).
    std::shared_ptr<IncomingLinkSource> links{};
    // Runs on the fresh registry before start-up fills it (services a feature would register).
    std::function<void(ServiceRegistry&)> beforeStart{};
    // The guided tours count as shown, so no tour covers the pages a test drives (false: a fresh folder's).
    bool toursShown = true;
  };

  AppHarness();
  explicit AppHarness(Options options);
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  // The stand-in, its landlord account (made at construction) and the shared fake clock.
  local::LocalBackendHarness& backend() { return *backend_; }
  const local::LocalBackend::Account& landlord() const { return landlord_; }
  FakeClock& clock() { return *clock_; }
  MemorySecureStore& secureStore() { return *store_; }
  QString homePath() const;

  // Starts the application; false when the registry could not be filled. The window shows
  // "/splash" afterwards. A local store start-up cannot open as it is shows its page instead (start
  // gives false); once "Move it aside" on it has left no problem, start() goes on.
  bool start();
  LocalStorePage* storePage() const { return storePage_.get(); }
  bool quitRequested() const { return quitRequested_; }
  // Ends the running application and starts it again on the same folder, store and stand-in
  // (a cold start that keeps the session).
  bool restart();
  // Ends the running application (the folder, store and stand-in stay).
  void stop();
  bool running() const { return static_cast<bool>(root_); }

  ServiceRegistry& registry() { return *registry_; }
  AppProviders& providers() { return *providers_; }
  RootApp& root() { return *root_; }
  AppRouter& router();
  std::shared_ptr<AuthBloc> authBloc();

  // Ends the splash's hold now and waits for the navigation it starts.
  void passSplash();
  // Signs in through AuthBloc (the login page once it exists) and waits for the session and the
  // router to settle; false when no signed-in state arrived.
  bool signIn(const std::string& email, const std::string& password);
  bool signInAsLandlord() { return signIn(landlord_.email, landlord_.password); }

  void go(const std::string& location, RouteExtra extra = {});
  void push(const std::string& location, RouteExtra extra = {});
  void pop();
  std::string location() const;  // with its query
  std::string path() const;
  QWidget* currentPage() const;
  template <class T>
  T* page() const {
    return dynamic_cast<T*>(currentPage());
  }
  // The first widget of type T inside the current page (a tab's page inside the home shell).
  // Works for classes without Q_OBJECT too (findChild would not).
  template <class T>
  T* find() const {
    QWidget* p = currentPage();
    if (!p) return nullptr;
    if (auto* t = dynamic_cast<T*>(p)) return t;
    for (QWidget* w : p->findChildren<QWidget*>())
      if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
  }

  // Delivers events until the router is idle and its transitions have ended; false on a time-out.
  bool settle(int limitMs = 5000);
  // Delivers events until the condition holds; false on a time-out.
  bool waitFor(const std::function<bool()>& done, int limitMs = 5000);
  void resize(QSize size);

 private:
  Options options_;
  std::unique_ptr<TempHome> home_;
  std::shared_ptr<FakeClock> clock_;
  std::unique_ptr<local::LocalBackendHarness> backend_;
  local::LocalBackend::Account landlord_;
  std::shared_ptr<MemorySecureStore> store_;
  std::unique_ptr<ServiceRegistry> registry_;
  std::unique_ptr<AppProviders> providers_;
  std::unique_ptr<RootApp> root_;
  std::unique_ptr<InviteSignOutPrompt> invitePrompt_;
  std::unique_ptr<LocalStorePage> storePage_;
  bool storeReady_ = false;
  bool quitRequested_ = false;
  std::shared_ptr<Clock> previousMessageClock_;
};

}  // namespace tenvora::test
