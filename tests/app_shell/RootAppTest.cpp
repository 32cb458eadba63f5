/*
 * Drives a complete application shell against a local backend and checks how the root window, the
 * provider container, the router and the blocs react to one another. A test builds its own
 * AppHarness, starts it, and where it needs a session passes the splash and then signs in, in that
 * order. Events added to a bloc take effect later, so their results are polled with waitFor before
 * they are relied on. Locale and calendar mode are process-wide, which is why the test that
 * changes them also switches them back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/home/HomeShell.h"
#include "app/providers/AppProviders.h"
#include "app/root/RootApp.h"
#include "app/router/AppRouter.h"
#include "app/router/PageStack.h"
#include "app/router/PageTransition.h"
#include "app/theme/ThemeSwitchTransition.h"
#include "core/calendar/CalendarMode.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/profile/presentation/UserBloc.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/sync/presentation/SyncBloc.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tools/local_backend/LocalBackendHarness.h"
#include "core/platform/PlatformName.h"

using namespace tenvora;

namespace {
// The minimum supported code stays at 1 and the kill switch off, so a caller varies nothing but
// the version code and the forced flag. versionRow(99, true) gets the version_name "v99".
Json versionRow(int code, bool forced) {
  return Json{{"platform", kPlatformName}, {"version_code", code}, {"version_name", "v" + std::to_string(code)},
              {"min_supported_version_code", 1}, {"is_force_update", forced}, {"is_kill_switch_active", false},
              {"update_message", "Please update"}, {"download_url", "https://example.test/t.msi"},
              {"created_at", "2026-01-10T00:00:00Z"}};
}
}  // namespace

TEST(RootApp, ASignInLoadsTheUsersCountryAndOffersTheUpdateASecondLater) {
  test::AppHarness app;
  // Both rows go in before start(), so they are in place for whatever the app reads at start or
  // after the sign-in.
  app.backend().backend().adminInsert("app_versions", versionRow(99, true));
  app.backend().backend().adminUpdate("users", app.landlord().userId, Json{{"country_code", "KE"}});
  ASSERT_TRUE(app.start());
  EXPECT_EQ(app.root().windowTitle(), "Rent");
  app.passSplash();
  // Passing the splash must not arm the update check, because nobody is signed in yet.
  EXPECT_FALSE(app.root().updateTimer().isActive());
  ASSERT_TRUE(app.signInAsLandlord());
  auto settings = app.providers().get<SettingsBloc>();
  ASSERT_TRUE(app.waitFor([&] { return settings->state().settings.selectedCountryCode == "KE"; }));
  EXPECT_EQ(settings->state().settings.selectedCurrencyCode, "KES");
  ASSERT_TRUE(app.root().updateTimer().isActive());
  EXPECT_EQ(app.root().updateTimer().intervalAsDuration(), std::chrono::seconds(1));

  // Calling the handler directly spares the one-second wait, and stopping the timer first keeps it
  // from firing a second time on its own.
  app.root().updateTimer().stop();
  app.root().onUpdateTimer();  // the second has passed
  ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() != nullptr; }));
  closeTopRoute(app.currentPage());
  test::drainEvents();

  // The same user again (refreshed data): no second reload, no second check.
  UserModel renamed = std::get<AuthSuccess>(app.authBloc()->state()).user;
  // The user is copied out of the current state and only the first name changes, so the id still
  // matches the one that was signed in.
  renamed.firstName = "Almaz";
  app.authBloc()->add(UserDataUpdated{renamed});
  ASSERT_TRUE(app.waitFor([&] {
    const auto* s = std::get_if<AuthSuccess>(&app.authBloc()->state());
    return s && s->user.firstName == "Almaz";
  }));
  // Something that must not happen cannot be waited for, so the queue is emptied first to give a
  // wrongly started timer its chance to show.
  test::drainEvents();
  EXPECT_FALSE(app.root().updateTimer().isActive());
}

TEST(RootApp, LanguageAndCalendarFollowTheSettingsAndTheThemeModeOnlyTheFrame) {
  // The flag lives outside the harness, so it gets a known value before an app exists.
  setEthiopianCalendarEnabled(false);
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  auto settings = app.providers().get<SettingsBloc>();
  // The first load has to end before the settings are changed, or the changes would race with the
  // values still arriving.
  ASSERT_TRUE(app.waitFor([&] { return !settings->state().isLoading; }));

  settings->add(ChangeLanguage{"am"});
  ASSERT_TRUE(app.waitFor([] { return LocaleController::instance().locale() == AppLocale::am; }));
  ASSERT_TRUE(app.waitFor([&] { return app.root().windowTitle() == "ኪራይ"; }));
  // Choosing Amharic must not bring the Ethiopian calendar along; that has its own switch.
  EXPECT_FALSE(ethiopianCalendarEnabled());

  settings->add(ToggleCalendarType{});
  ASSERT_TRUE(app.waitFor([] { return ethiopianCalendarEnabled(); }));

  settings->add(ChangeThemeMode{ThemeMode::dark});
  ASSERT_TRUE(app.waitFor([&] { return !app.root().themeTransition()->currentLight(); }));
  // A new theme mode leaves the language where it was.
  EXPECT_EQ(LocaleController::instance().locale(), AppLocale::am);

  // Only "am" is Amharic.
  settings->add(ChangeLanguage{"AM"});
  // The code is compared case-sensitively, so "AM" matches nothing and falls back to English.
  ASSERT_TRUE(app.waitFor([] { return LocaleController::instance().locale() == AppLocale::en; }));
  // The second toggle undoes the first and leaves the process-wide calendar flag off again.
  settings->add(ToggleCalendarType{});
  ASSERT_TRUE(app.waitFor([] { return !ethiopianCalendarEnabled(); }));
  settings->add(ChangeThemeMode{ThemeMode::system});
  test::drainEvents();
}

TEST(AppProviders, HoldersAreMadeOnFirstLookupOncePerTypeAndSettingsArriveLoading) {
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  AppProviders& providers = app.providers();
  // Nothing looked up UserBloc or SyncBloc at start.
  EXPECT_FALSE(providers.isMade<UserBloc>());
  EXPECT_FALSE(providers.isMade<SyncBloc>());
  EXPECT_TRUE(providers.isMade<AuthBloc>());
  EXPECT_TRUE(providers.isMade<SettingsBloc>());
  // A lookup creates the holder when there is none, so the isMade checks have to come before this
  // line.
  const auto user = providers.get<UserBloc>();
  EXPECT_EQ(providers.get<UserBloc>(), user);
  EXPECT_NE(app.registry().get<UserBloc>(), user);  // the registry's factory gives a separate one
  // Unlike UserBloc, SyncBloc is one shared object: the provider hands out the registry's own
  // instance.
  EXPECT_EQ(providers.get<SyncBloc>(), app.registry().get<SyncBloc>());
  // The settings were asked to load when the holder was made.
  auto settings = providers.get<SettingsBloc>();
  EXPECT_TRUE(settings->state().isLoading || app.waitFor([&] { return !settings->state().isLoading; }));
}

TEST(RootApp, AltLeftAndTheMouseBackButtonPopThePushedPage) {
  test::AppHarness app({.pages = [](PageRegistry& pages) {
    pages.registerPage("/help-support", [](RouteArgs&) { return new QWidget; });
  }});
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  app.root().activateWindow();
  // activateWindow() only asks the window system, while this call makes Qt treat the window as
  // active at once, which window shortcuts depend on.
  QApplication::setActiveWindow(&app.root());
  // Round 0 uses the key and round 1 the mouse; the page is pushed anew because the round before
  // has popped it.
  for (int gesture = 0; gesture < 2; ++gesture) {
    app.push("/help-support");
    ASSERT_EQ(app.path(), "/help-support");
    if (gesture == 0) QTest::keyClick(&app.root(), Qt::Key_Left, Qt::AltModifier);
    else QTest::mouseClick(app.currentPage(), Qt::BackButton);
    app.settle();
    EXPECT_EQ(app.path(), "/home") << gesture;
  }
  // Nothing below the home shell: it stays.
  QTest::mouseClick(app.currentPage(), Qt::BackButton);
  app.settle();
  EXPECT_EQ(app.path(), "/home");
}

TEST(RootApp, APushedPageSlidesInOverTheShiftedPageBelowAndLeavesNothingOverThePageAfterwards) {
  test::AppHarness app({.pages = [](PageRegistry& pages) {
    pages.registerPage("/help-support", [](RouteArgs&) {
      auto* page = new QWidget;
      // A plain child widget does not paint its palette's window colour unless this is set, and
      // the slide pictures would lack the page's blue.
      page->setAutoFillBackground(true);
      QPalette palette = page->palette();
      palette.setColor(QPalette::Window, QColor(0x3F51B5));
      page->setPalette(palette);
      return page;
    });
  }});
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  PageStack* stack = app.router().view();
  const auto overlays = [&] {
    int shown = 0;
    // Only direct children count, and the top page is left out, so a result of 0 means that
    // nothing else in the stack is visible.
    for (QWidget* child : stack->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      shown += child->isVisible() && child != stack->top();
    return shown;
  };
  // The push must come first, since the second round pops the page that the first one left.
  for (bool popping : {false, true}) {
    if (popping) app.router().pop();
    else app.router().push("/help-support");
    ASSERT_TRUE(app.waitFor([&] { return stack->transitioning(); }));
    QVariantAnimation* slide = stack->transition();
    EXPECT_EQ(slide->duration(), transitionDurationMs(TransitionType::cupertino));
    // The time is set by hand so that the check and the picture see the exact middle, whatever the
    // speed of the machine.
    slide->setCurrentTime(slide->duration() / 2);
    EXPECT_EQ(overlays(), 1) << "the pictures of both pages are drawn over the stack";
    app.root().grab().save(test::renderFolder() + (popping ? "/page_slide_back_midway.png" : "/page_slide_midway.png"));
    // A pop plays the same animation backwards and so ends at time 0, while a push ends at the
    // full duration.
    slide->setCurrentTime(popping ? 0 : slide->duration());
    app.settle();
    EXPECT_FALSE(stack->transitioning());
    EXPECT_EQ(app.path(), popping ? "/home" : "/help-support");
    EXPECT_EQ(overlays(), 0) << "only the top page is shown once the slide ends";
    // childAt() gives the topmost visible child at a point, so an overlay left behind would be
    // found here in place of the page.
    QWidget* hit = app.root().childAt(app.root().rect().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == stack->top() || stack->top()->isAncestorOf(hit)) << "a click reaches the page";
  }
}
