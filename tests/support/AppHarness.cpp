/*
 * Runs the whole application inside a test, against a local backend, a fake clock and a temporary
 * home folder. start() follows the order of the real launch: store check, services, providers,
 * root window; stop() takes them down in reverse. The backend, home, clock and default secure
 * store belong to the harness, so they survive restart(). The remaining helpers act on the router
 * or the auth bloc and then run the event loop until the app is quiet.
 */
#include "tests/support/AppHarness.h"

#include "core/ui/text/UiText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThreadPool>

#include <utility>

#include "app/home/HomeShell.h"
#include "app/links/InviteSignOutPrompt.h"
#include "app/lifecycle/AppLifecycleHandler.h"
#include "app/lifecycle/AppStartup.h"
#include "app/lifecycle/LocalStorePage.h"
#include "app/providers/AppProviders.h"
#include "app/root/RootApp.h"
#include "app/splash/SplashScreen.h"
#include "core/backend/BackendClient.h"
#include "core/platform/FilePreferences.h"
#include "core/platform/ProductFolder.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "core/platform/SecureStoreMemory.h"
#include "core/ui/messages/MessageClock.h"
#include "core/ui/navigation/HomeTabVisibility.h"
#include "features/auth/presentation/AuthBloc.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempHome.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

AppHarness::AppHarness() : AppHarness(Options{}) {}

// Members are initialised in the order the class declares them, so clock_ has to stand before
// backend_, which takes it. The landlord account is created here, so it exists before the first
// start and after each restart.
AppHarness::AppHarness(Options options)
    : options_(std::move(options)),
      home_(std::make_unique<TempHome>()),
      clock_(std::make_shared<FakeClock>(DateTime::utc(2026, 1, 15, 9, 0))),
      backend_(std::make_unique<local::LocalBackendHarness>(clock_, options_.persistentBackend)),
      store_(std::make_shared<MemorySecureStore>(MemorySecureStore::Options{options_.keychainBacked, 0})) {
  landlord_ = backend_->landlord("landlord@example.com");
}

// The app comes down in the destructor's body, while the members it uses, such as the backend and
// the home folder, still exist.
AppHarness::~AppHarness() { stop(); }

QString AppHarness::homePath() const { return home_->path(); }

// Returns true at once when the app is already running. False means that the store page is
// waiting, or that startup was not configured or was blocked; root_ then stays null. After the
// store page reports ready, a second call carries on from there.
bool AppHarness::start() {
  if (root_) return true;
  // What main sets: the version checks read it.
  if (QCoreApplication::applicationVersion().isEmpty()) QCoreApplication::setApplicationVersion(TENVORA_VERSION);
  // This object is a singleton, so it could still hold what an earlier test left in it.
  HomeTabVisibility::instance().resetForTest();
  // Toasts and flash bars count on the test's clock: a loaded machine must not close one before it is read.
  if (!previousMessageClock_) previousMessageClock_ = messageClock();
  // A start that halts at the store page passes here again. The guard above keeps the first clock
  // saved, so stop() restores the original and not the test's own.
  setMessageClock(clock_);
  // What main does first: new files are the user's alone, and the store is checked before anything opens it.
  restrictNewFilesToOwner();
  // No page means that the store needs no attention and the start goes on. Otherwise the page
  // stays up, and only its ready callback lets the next call through.
  if (!storePage_) {
    storeReady_ = false;
    storePage_ = LocalStorePage::forCurrentStore(clock_, {.ready = [this] { storeReady_ = true; },
                                                         .quit = [this] { quitRequested_ = true; }});
    if (storePage_) {
      // The widget is laid out as if shown, but no window appears on the desktop.
      storePage_->setAttribute(Qt::WA_DontShowOnScreen);
      storePage_->resize(options_.windowSize);
      storePage_->show();
      return false;
    }
  } else if (!storeReady_) {
    return false;
  }
  storePage_.reset();
  registry_ = std::make_unique<ServiceRegistry>();
  // Runs on an empty registry, ahead of everything that startApplication does with it.
  if (options_.beforeStart) options_.beforeStart(*registry_);
  PlatformServices platform;
  // The file lies in the harness's home folder, so preferences are still there after restart().
  platform.preferences = std::make_shared<FilePreferences>(QDir(home_->path()).filePath("preferences.json"));
  if (options_.toursShown)
    for (const char* key : {ShowcaseFlags::kLeaseDetails, ShowcaseFlags::kLedger, ShowcaseFlags::kCatalogue})
      (void)platform.preferences->setBool(key, true);
  platform.httpClient = backend_->http();
  // The default store is kept across restarts, while makeSecureStore is asked again on every
  // start.
  platform.secureStore = options_.makeSecureStore ? options_.makeSecureStore() : store_;
  platform.clock = clock_;
  platform.backend = backend_->makeClient();
  platform.makeDataRepository = [](DataRepositoryConfig config) { return DataRepository::create(std::move(config)); };
  const StartupOutcome started = runTask(startApplication(*registry_, std::move(platform)));
  if (!started.configured || started.gate.blocked) return false;
  // Registered before the providers and the root window are built from the registry.
  if (options_.links) registry_->registerSingleton<IncomingLinkSource>(options_.links);
  providers_ = std::make_unique<AppProviders>(*registry_);
  RootApp::Options rootOptions;
  // A fixed answer, so the desktop's own dark setting cannot change what a test sees.
  rootOptions.isPlatformDark = [] { return std::optional<bool>(false); };
  rootOptions.extraPages = options_.pages;
  root_ = std::make_unique<RootApp>(*providers_, rootOptions);
  invitePrompt_ = std::make_unique<InviteSignOutPrompt>(root_->inviteLinks(), providers_->get<AuthBloc>(), root_.get());
  root_->setAttribute(Qt::WA_DontShowOnScreen);
  root_->resize(options_.windowSize);
  root_->show();
  return settle();
}

// Can be called twice: the second call finds root_ and the saved clock null and does nothing. The
// teardown runs from the users to the used, and events are drained in between so that what one
// part posted is delivered while the registry still lives.
void AppHarness::stop() {
  if (root_) {
    // Reads still on a worker land while their repositories live: a read left waiting would never end. An
    // answer may start the next step's job, so until the pool stays idle over a drain (a few rounds at most).
    for (int round = 0; round < 20; ++round) {
      QThreadPool::globalInstance()->waitForDone();
      drainEvents();
      if (QThreadPool::globalInstance()->activeThreadCount() == 0) break;
    }
    invitePrompt_.reset();
    root_.reset();
    providers_.reset();
    drainEvents();
    registry_.reset();
    drainEvents();
  }
  // The exchange leaves the saved clock null, so the next start() saves the current one again.
  if (previousMessageClock_) setMessageClock(std::exchange(previousMessageClock_, nullptr));
}

bool AppHarness::restart() {
  stop();
  return start();
}

// These two need a running app, since they go straight through root_ and providers_; the getters
// at the end answer with empty values instead.
AppRouter& AppHarness::router() { return root_->router(); }
std::shared_ptr<AuthBloc> AppHarness::authBloc() { return providers_->get<AuthBloc>(); }

// The condition is tested before the limit, so one that already holds succeeds even with a limit
// of zero. Time is real time, not the fake clock's, and each turn of the loop handles events for
// at most about 10 ms.
bool AppHarness::waitFor(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

bool AppHarness::settle(int limitMs) {
  if (!root_) return true;
  // A worker's answer (a ledger read, a count) lands through the event loop: settled means the pool was idle
  // around two passes in a row, so that what the last jobs posted has been delivered and started nothing new.
  const auto workersIdle = [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; };
  // Passes that go quiet, busy, quiet, quiet count 1, 0, 1, 2, and only the last one ends the
  // wait.
  int quietPasses = 0;
  return waitFor(
      [&] {
        // Idleness is read before and after the events. A job that finished in between may just
        // have posted an answer, and such a pass must not count.
        const bool idleBefore = workersIdle();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // A page transition or tab slide is brought to its end by hand, so settling does not wait
        // for animations to play.
        if (router().view()->transitioning()) router().view()->settle();
        if (auto* shell = page<HomeShell>()) shell->settleTabSlide();
        const bool quiet = idleBefore && workersIdle() && router().idle() && !router().view()->transitioning() &&
                           !uiTextsRefreshPending();
        quietPasses = quiet ? quietPasses + 1 : 0;
        return quietPasses >= 2;
      },
      limitMs);
}

// The splash callbacks are called directly, so its hold time need not pass. On any other page this
// only settles.
void AppHarness::passSplash() {
  settle();
  if (auto* splash = page<SplashScreen>()) {
    splash->onFirstFrame();
    splash->onHoldTimer();
  }
  settle();
}

bool AppHarness::signIn(const std::string& email, const std::string& password) {
  auto bloc = authBloc();
  bloc->add(LoginRequested{email, password, false});
  // All four outcomes end the wait, so a refused login returns false without using up the limit.
  const bool done = waitFor([&] {
    const AuthState& s = bloc->state();
    return std::holds_alternative<AuthSuccess>(s) || std::holds_alternative<AuthError>(s) ||
           std::holds_alternative<AuthBlocked>(s) || std::holds_alternative<AuthEmailNotVerified>(s);
  });
  if (!done || !std::holds_alternative<AuthSuccess>(bloc->state())) return false;
  // The refresh signal and the guard take the user on.
  drainEvents();
  return settle();
}

// The result of settling is dropped here, as in push() and pop(). A test that depends on it calls
// settle() again and checks that.
void AppHarness::go(const std::string& location, RouteExtra extra) {
  router().go(location, std::move(extra));
  settle();
}

void AppHarness::push(const std::string& location, RouteExtra extra) {
  router().push(location, std::move(extra));
  settle();
}

void AppHarness::pop() {
  router().pop();
  settle();
}

std::string AppHarness::location() const { return root_ ? root_->router().location() : std::string(); }
std::string AppHarness::path() const { return root_ ? root_->router().currentPath() : std::string(); }
QWidget* AppHarness::currentPage() const { return root_ ? root_->router().currentPage() : nullptr; }

void AppHarness::resize(QSize size) {
  root_->resize(size);
  drainEvents();
}

}  // namespace tenvora::test
