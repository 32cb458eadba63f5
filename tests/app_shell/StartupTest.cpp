/*
 * Checks how the app starts and how the splash page leaves. The startup tests put counting
 * notification steps into the service registry before the harness starts the app, then read the
 * counters to see which steps ran. The splash tests call the timer handlers directly on a bare
 * page, or let the harness navigate away from it, and look at layout and destinations.
 * LocaleController and AppLifecycleHandler are shared by the whole process, so a test that changes
 * the language sets it back at its end.
 */
#include <gtest/gtest.h>

#include "app/lifecycle/AppLifecycleHandler.h"
#include "app/lifecycle/StartupNotifications.h"
#include "app/registry/ServiceRegistry.h"
#include "app/splash/SplashScreen.h"
#include "core/l10n/LocaleController.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {
// Counts the calls of each notification step. The installed lambdas hold a pointer to this object,
// so it must be declared before the harness and so be destroyed after it.
struct NotificationSteps {
  bool failInit = false;
  int inits = 0, permissions = 0, schedules = 0;
  std::function<void(ServiceRegistry&)> install() {
    return [this](ServiceRegistry& r) {
      auto steps = std::make_shared<StartupNotifications>();
      steps->initialize = [this]() -> QCoro::Task<bool> {
        ++inits;
        // Thrown inside a coroutine, the exception is kept in the task and comes out where the
        // task is awaited, not where the step is called.
        if (failInit) throw std::runtime_error("no notification service");
        co_return true;
      };
      steps->requestPermissions = [this]() -> QCoro::Task<bool> {
        ++permissions;
        co_return true;
      };
      steps->scheduleReminders = [this]() -> QCoro::Task<> {
        ++schedules;
        co_return;
      };
      r.registerSingleton<StartupNotifications>(steps);
    };
  }
};
}  // namespace

TEST(Startup, AFailingNotificationStepStillStartsTheLifecycleHandler) {
  NotificationSteps steps;
  steps.failInit = true;
  test::AppHarness app({.beforeStart = steps.install()});
  ASSERT_TRUE(app.start());
  EXPECT_EQ(steps.inits, 1);
  EXPECT_EQ(steps.permissions, 0);  // the block ended at the failure
  EXPECT_TRUE(AppLifecycleHandler::instance().initialized());
  EXPECT_EQ(steps.schedules, 0);
  // Weak, so that the test itself does not keep the bloc alive and expired() shows whether the app
  // let go of it.
  const std::weak_ptr<AuthBloc> auth = app.authBloc();
  app.stop();
  EXPECT_FALSE(AppLifecycleHandler::instance().initialized());  // the root disposed it
  EXPECT_TRUE(auth.expired());  // and let go of the session check's services
}

TEST(Startup, RemindersAreScheduledOnlyForAUserStillSignedIn) {
  NotificationSteps steps;
  test::AppHarness app({.beforeStart = steps.install()});
  ASSERT_TRUE(app.start());
  EXPECT_EQ(steps.permissions, 1);
  EXPECT_EQ(steps.schedules, 0);  // nobody signed in
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  // The first start had no user, so schedules was still 0; the restart finds the stored sign-in
  // and brings it to 1.
  ASSERT_TRUE(app.restart());
  EXPECT_EQ(steps.schedules, 1);
  // A second initialisation only says so.
  AppLifecycleHandler::instance().init();
  EXPECT_TRUE(AppLifecycleHandler::instance().initialized());
}

TEST(Splash, TheLogoFormulaAndBothLayouts) {
  struct Case {
    qreal width, start, grown;
  };
  // The expected sizes are 35% of the width up to 352, and one and a half times that once grown:
  // 300 gives 105 and 157.5, while 2000 would give 700 and is held at 352 and 528.
  for (const Case c : {Case{1000, 350, 525}, Case{300, 105, 157.5}, Case{2000, 352, 528}, Case{360, 126, 189}}) {
    EXPECT_DOUBLE_EQ(SplashScreen::logoSize(c.width, false), c.start) << c.width;
    EXPECT_DOUBLE_EQ(SplashScreen::logoSize(c.width, true), c.grown) << c.width;
  }
  std::vector<std::string> went;
  bool signedIn = false;
  for (const int width : {300, 1000}) {
    SplashScreen splash({.signedIn = [&] { return signedIn; }, .go = [&](const std::string& l) { went.push_back(l); }});
    splash.resize(width, 700);
    splash.show();
    test::drainEvents();
    EXPECT_TRUE(splash.logoShown());
    splash.onTitleTimer();
    splash.onSloganTimer();
    // The slogan shows only below a width of 360, where the title stands under the logo; 300 and
    // 1000 take one side each.
    EXPECT_EQ(splash.sloganVisible(), width < 360) << width;
    if (width >= 360) EXPECT_GT(splash.titleRect().left(), splash.logoRect().right()) << "beside the logo";
    else EXPECT_GT(splash.titleRect().top(), splash.logoRect().bottom()) << "under the logo";
    splash.onHoldTimer();
    // The first pass leaves signed out for /login, the second signed in for /home, which is the
    // order the list is compared with.
    signedIn = true;
  }
  EXPECT_EQ(went, (std::vector<std::string>{"/login", "/home"}));
  EXPECT_EQ(SplashScreen::kHold, std::chrono::seconds(2));
}

// The texts are measured once per width; a language switch measures them again.
TEST(Splash, TheTitleIsMeasuredAgainAfterALanguageSwitch) {
  SplashScreen splash({.signedIn = [] { return false; }, .go = [](const std::string&) {}});
  splash.resize(1000, 700);
  splash.show();
  test::drainEvents();
  const QSize english = splash.titleRect().size();  // its place moves while the logo grows, its size does not
  // Two resizes are needed, because setting the size the widget already has causes no new layout.
  auto relaid = [&] {  // a resize lays the page out again
    splash.resize(1001, 700);
    splash.resize(1000, 700);
    test::drainEvents();
    return splash.titleRect().size();
  };
  LocaleController::instance().setLocale(AppLocale::am);
  // The new language may not be in place when setLocale returns, so the page is laid out again on
  // each poll until the size differs.
  ASSERT_TRUE(test::waitUntil([&] { return relaid() != english; }));
  LocaleController::instance().setLocale(AppLocale::en);
  ASSERT_TRUE(test::waitUntil([&] { return relaid() == english; }));
}

TEST(Splash, LeavingBeforeTheHoldEndsNavigatesNoMore) {
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  auto* splash = app.page<SplashScreen>();
  ASSERT_NE(splash, nullptr);
  QPointer<SplashScreen> guard(splash);
  app.go("/privacy-policy");
  // Carries out pending deleteLater calls now; otherwise the page could still exist when the guard
  // is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());  // removed with its timers
  EXPECT_EQ(app.path(), "/privacy-policy");
}
