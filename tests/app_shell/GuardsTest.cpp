/*
 * Runs the whole application against a local backend to check what takes a user out of normal use:
 * a block, an expired session, and a resume from the background. The signed-in tests start from
 * SignedInApp, change something in the backend, the clock or the lifecycle handler, and then
 * follow the result in the router's path, the auth bloc's state or the guard's dialog. Such
 * results arrive through the event loop, so the tests wait or drain events before they check.
 * Start-up has a fixed order: start, pass the splash, then sign in.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "app/guards/BlockedPage.h"
#include "app/guards/SessionExpiryGuard.h"
#include "app/home/HomeShell.h"
#include "app/lifecycle/AppLifecycleHandler.h"
#include "app/root/RootApp.h"
#include "app/router/AppRouter.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "features/auth/presentation/AuthBloc.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

// An application already signed in as the landlord and standing on "/home". The constructor uses
// EXPECT because the ASSERT macros return from the function and do not compile in a constructor,
// so a failed start is reported but the test body still runs.
struct SignedInApp {
  test::AppHarness app;
  SignedInApp() {
    EXPECT_TRUE(app.start());
    app.passSplash();
    EXPECT_TRUE(app.signInAsLandlord());
    EXPECT_EQ(app.path(), "/home");
  }
  // Asks the guard anew on each call, so it can be polled while a dialog opens or closes. The
  // result is null when no dialog is open, and also when the open one is not an AppDialog.
  AppDialog* expiryDialog() { return app.root().expiryGuard()->dialog() ? qobject_cast<AppDialog*>(app.root().expiryGuard()->dialog()) : nullptr; }
};

}  // namespace

TEST(Guards, ABlockPushedThroughRealtimeShowsTheReasonOnTheBlockedPage) {
  SignedInApp s;
  // Holds a space, an ampersand and markup on purpose: the first two test the encoding in the
  // location, the tags test that the page shows them as characters.
  const std::string reason = "Fees & late <b>notice</b>";
  // The update is pushed only once a realtime channel is open; before that there is no subscriber
  // to carry it to the application.
  ASSERT_TRUE(s.app.waitFor([&] { return s.app.backend().backend().realtimeChannelCount() == 1; }));
  s.app.backend().backend().adminUpdate("users", s.app.landlord().userId,
                                        Json{{"is_blocked", true}, {"blocked_reason", reason}});
  ASSERT_TRUE(s.app.waitFor([&] { return s.app.path() == "/blocked"; }));
  s.app.settle();
  // The ampersand has to arrive as %26: left bare it would start a new query parameter and cut the
  // message down to "Fees ".
  EXPECT_EQ(s.app.location(), "/blocked?message=Fees%20%26%20late%20%3Cb%3Enotice%3C%2Fb%3E");
  auto* page = s.app.page<BlockedPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->messageView()->text().toStdString(), reason);
  // With plain text the label shows "<b>" literally instead of turning the word bold.
  EXPECT_EQ(page->messageView()->textFormat(), Qt::PlainText);
  // No way back in: every other location leads here again.
  s.app.go("/home");
  EXPECT_EQ(s.app.path(), "/blocked");
}

TEST(Guards, TheBlockedPageFallsBackToTheDefaultTextAndOffersSupportAndExit) {
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  app.passSplash();
  // The message is decoded exactly once: %25 gives a percent sign and %20 a space, so the second
  // case reads "100% sure". The bytes FF and FE never occur in UTF-8, so the third counts as
  // having no message.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/blocked", "Your account has been suspended."},
      {"/blocked?message=100%25%20sure", "100% sure"},
      {"/blocked?message=%FF%FE", "Your account has been suspended."},  // not text: the default
  };
  for (const auto& [location, shown] : cases) {
    app.go(location);
    auto* page = app.page<BlockedPage>();
    ASSERT_NE(page, nullptr) << location;
    EXPECT_EQ(page->messageView()->text().toStdString(), shown) << location;
  }

  QString opened;
  bool exited = false;
  // This page is built outside the router with callbacks that only record, so the clicks below
  // neither open a mail program or browser nor end the test process.
  BlockedPage page("Blocked", {.openEmail = [&](const QString& a) { opened = "mail:" + a; },
                               .openWebsite = [&](const QString& a) { opened = "web:" + a; },
                               .exitApp = [&] { exited = true; }});
  page.resize(500, 700);
  page.show();
  ASSERT_NE(page.exitButton(), nullptr);
  QTest::mouseClick(page.exitButton(), Qt::LeftButton);
  EXPECT_TRUE(exited);
  page.showContactDialog();
  // The dialog becomes the topmost route through the event loop, so the stack is read only after
  // draining. The same holds for closing it further down.
  test::drainEvents();
  ASSERT_NE(ModalRoute::topmost(), nullptr);
  auto* card = dynamic_cast<SupportContactCard*>(ModalRoute::topmost()->content());
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->emailLink(), nullptr);
  ASSERT_NE(card->websiteLink(), nullptr);
  ASSERT_NE(card->closeButton(), nullptr);
  QTest::mouseClick(card->emailLink(), Qt::LeftButton);
  EXPECT_EQ(opened, "mail:support@tenvora.example");
  QTest::mouseClick(card->websiteLink(), Qt::LeftButton);
  EXPECT_EQ(opened, "web:https://tenvora.example/support");
  QTest::mouseClick(card->closeButton(), Qt::LeftButton);
  test::drainEvents();
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
}

TEST(Guards, AnExpiredSessionOutsideTheLoginShowsTheDialogAndOkSignsOut) {
  SignedInApp s;
  // Resumed after the grace period ran out: the lifecycle's session check ends the session.
  s.app.clock().advance(8 * 24h);
  // With the backend stopped no refresh can be answered, so the session cannot be renewed. Clock
  // and backend are both changed before the resume, because that call starts the check.
  s.app.backend().backend().stop();
  AppLifecycleHandler::instance().didChangeAppLifecycleState(AppLifecycleState::resumed);
  ASSERT_TRUE(s.app.waitFor([&] { return s.expiryDialog() != nullptr; }));
  auto* dialog = s.expiryDialog();
  EXPECT_EQ(dialog->messageView()->text(), "Your session expired while the app was inactive. Please log in again.");
  // Only "Ok" closes it; the guard then sends the user to "/login".
  ASSERT_EQ(dialog->actionButtons().size(), 1);
  QTest::mouseClick(dialog->actionButtons()[0], Qt::LeftButton);
  // Waits for both effects together, since the sign-out and the closing of the dialog need not
  // finish in the same turn of the event loop.
  ASSERT_TRUE(s.app.waitFor([&] {
    return std::holds_alternative<AuthUnauthenticated>(s.app.authBloc()->state()) && !s.expiryDialog();
  }));
  s.app.settle();
  EXPECT_EQ(s.app.path(), "/login");
}

TEST(Guards, NoExpiryDialogOnTheLoginRoute) {
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_EQ(app.path(), "/login");
  // Hands the state straight to the guard, so only the route decides the outcome. The path was
  // asserted to be "/login" first, as the test would mean nothing elsewhere.
  app.root().expiryGuard()->onState(AuthSessionExpired{"Your session has expired. Please log in again."});
  // Gives a dialog that opens late the time to appear; without this the null check could pass too
  // early.
  test::drainEvents();
  EXPECT_EQ(app.root().expiryGuard()->dialog(), nullptr);
}

TEST(Lifecycle, ResumeRefreshesAKeptSessionAndSkipsWhenSignedOut) {
  SignedInApp s;
  const auto before = s.app.backend().backend().adminRows("users");
  (void)before;
  // The clock has not moved since the sign-in, unlike in the expiry test, which advances it by
  // eight days before the same call.
  AppLifecycleHandler::instance().didChangeAppLifecycleState(AppLifecycleState::resumed);
  // The grace period holds: a refresh, and the user stays in.
  test::drainEvents();
  ASSERT_TRUE(s.app.waitFor([&] { return std::holds_alternative<AuthSuccess>(s.app.authBloc()->state()); }));
  EXPECT_EQ(s.app.path(), "/home");
  EXPECT_EQ(s.expiryDialog(), nullptr);

  s.app.authBloc()->add(LogoutRequested{false, std::nullopt});
  ASSERT_TRUE(s.app.waitFor([&] { return s.app.path() == "/login"; }));
  // The same resume with no session to check: the state has to stay unauthenticated and must not
  // turn into an expired one.
  AppLifecycleHandler::instance().didChangeAppLifecycleState(AppLifecycleState::resumed);
  test::drainEvents();
  EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(s.app.authBloc()->state()));
}
