/*
 * Starts the application and follows its route from the splash to the first page behind it, once
 * signed out and once with a kept session. Both start() and restart() leave it on "/splash", so
 * passSplash() has to run before the next route can be checked.
 */
#include <gtest/gtest.h>

#include "app/home/HomeShell.h"
#include "app/router/AppRouter.h"
#include "app/router/RouterViews.h"
#include "app/splash/SplashScreen.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/pages/LoginPage.h"
#include "tests/support/AppHarness.h"

using namespace tenvora;

TEST(ColdStart, SignedOutTheSplashLeadsToTheSignInRoute) {
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  EXPECT_EQ(app.path(), "/splash");
  ASSERT_NE(app.page<SplashScreen>(), nullptr);
  app.passSplash();
  EXPECT_EQ(app.path(), "/login");
  EXPECT_NE(app.page<LoginPage>(), nullptr);
  EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(app.authBloc()->state()));
}

TEST(ColdStart, SigningInGoesHomeAndAKeptSessionReturnsThereAfterARestart) {
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  EXPECT_EQ(app.path(), "/home");
  ASSERT_NE(app.page<HomeShell>(), nullptr);

  // No sign-in follows the restart, so reaching "/home" below depends on the kept session alone.
  ASSERT_TRUE(app.restart());
  EXPECT_EQ(app.path(), "/splash");
  app.passSplash();
  // The splash found the state undecided and went to "/login"; the guard's check there took the
  // kept session on to "/home".
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/home"; }));
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(app.authBloc()->state()));
}
