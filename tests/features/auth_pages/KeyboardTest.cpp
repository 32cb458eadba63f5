#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/guards/SessionExpiryGuard.h"
#include "app/home/HomeShell.h"
#include "app/home/NavigationRailPanel.h"
#include "app/root/RootApp.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/keyboard/FocusOrder.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "features/auth/presentation/pages/LoginPage.h"
#include "features/auth/domain/UserModel.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"
#include "features/auth/presentation/widgets/PasswordField.h"
#include "tests/features/auth_pages/PageFixture.h"
#include "tests/support/AppHarness.h"
#include "tests/support/RenderToPng.h"

namespace tenvora::test {
namespace {

// The application on its login page, its window active so that keys go where the focus is.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.start());
    app.passSplash();
    ASSERT_TRUE(app.settle());
    QApplication::setActiveWindow(&app.root());
    login = app.page<LoginPage>();
    ASSERT_NE(login, nullptr);
    // The page first reads the remembered sign-in; its button is idle after that.
    ASSERT_TRUE(app.waitFor([&] { return login->signInButton()->isActive(); }));
  }
  void TearDown() override {
    while (ModalRoute* route = ModalRoute::topmost()) route->closeWith({});
    dismissActiveToast();
  }
  static void press(Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
  }

  AppHarness app;
  LoginPage* login = nullptr;
};

TEST_F(Keyboard, ReturnInAFieldSignsInOnlyOnceTheFormIsValid) {
  QLineEdit* email = login->emailField()->lineEdit();
  email->setFocus();
  press(Qt::Key_Return);  // empty: the rules answer, nothing is sent
  drainEvents();
  EXPECT_NE(login->waiting(), AuthPage::Waiting::login);
  EXPECT_EQ(app.path(), "/login");
  EXPECT_FALSE(login->emailField()->errorText().isEmpty());

  type(login->emailField(), QString::fromStdString(app.landlord().email));
  type(login->passwordInput()->field(), QString::fromStdString(app.landlord().password));
  login->passwordInput()->field()->lineEdit()->setFocus();
  press(Qt::Key_Return);
  EXPECT_TRUE(app.waitFor([&] { return app.path() == "/home"; }));
}

// The first keys typed on an account page land in its first field, not on a control of its corner
// (the language pill answers Space).
TEST_F(Keyboard, EachAccountPageStartsInItsFirstField) {
  QLineEdit* email = login->emailField()->lineEdit();
  ASSERT_EQ(QApplication::focusWidget(), email);
  const QString language = login->languageButton()->labelView()->text();
  QTest::keyClicks(QApplication::focusWidget(), "a b");
  EXPECT_EQ(email->text(), "a b");
  EXPECT_EQ(login->languageButton()->labelView()->text(), language);

  const auto firstField = [](QWidget* page) -> QWidget* {
    for (QWidget* w : tabOrderWithin(page))
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<CodeEntry*>(w)) return w;
    return nullptr;
  };
  UserModel invited;
  invited.firstName = "Abebe";
  invited.email = "abebe@example.com";
  const std::pair<const char*, RouteExtra> pages[] = {
      {"/signup", {}},
      {"/forgot-password", {}},
      {"/accept-invite", {}},
      {"/email-verification", ExtraMap{{"email", std::string("abebe@example.com")}}},
      {"/reset-password", ExtraMap{{"email", std::string("abebe@example.com")}}},
      {"/create-password", invited}};
  for (const auto& [location, extra] : pages) {
    SCOPED_TRACE(location);
    app.push(location, extra);
    ASSERT_TRUE(app.settle());
    ASSERT_EQ(app.path(), location);
    QWidget* first = firstField(app.currentPage());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), first);
    app.pop();
    ASSERT_TRUE(app.settle());
  }
  // Back on the sign-in page, its first field has the focus again.
  EXPECT_EQ(QApplication::focusWidget(), email);
}

// Signing in by keyboard leaves the focus on the home shell itself: no control draws a ring until
// Tab moves the focus onto one.
TEST_F(Keyboard, AfterASignInNoRingShowsUntilTab) {
  type(login->emailField(), QString::fromStdString(app.landlord().email));
  type(login->passwordInput()->field(), QString::fromStdString(app.landlord().password));
  login->passwordInput()->field()->lineEdit()->setFocus();
  press(Qt::Key_Return);
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/home"; }));
  ASSERT_TRUE(app.settle());
  drainEvents();
  auto* shell = app.find<HomeShell>();
  ASSERT_NE(shell, nullptr);
  NavigationRailPanel* rail = shell->rail();
  ASSERT_TRUE(rail->isVisible());
  EXPECT_FALSE(rail->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), app.currentPage());
  press(Qt::Key_Tab);
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_NE(focused, app.currentPage());
  EXPECT_EQ(focused, tabOrderWithin(&app.root()).value(0));
}

TEST_F(Keyboard, TabWalksTheLoginPageInReadingOrderAndWraps) {
  QLineEdit* email = login->emailField()->lineEdit();
  email->setFocus();
  QList<QWidget*> walk{email};
  for (int i = 0; i < 40 && (walk.size() == 1 || walk.last() != email); ++i) {
    press(Qt::Key_Tab);
    walk.append(QApplication::focusWidget());
  }
  ASSERT_EQ(walk.last(), email) << "Tab came back to the first field";
  const auto at = [&](QWidget* w) { return int(walk.indexOf(w)); };
  QLineEdit* password = login->passwordInput()->field()->lineEdit();
  EXPECT_LT(at(email), at(password));
  EXPECT_LT(at(password), at(login->rememberBox()));
  EXPECT_LT(at(login->rememberBox()), at(login->signInButton()));
  // Downwards all the way, except once, where the walk wraps from the bottom to the top.
  int upwards = 0;
  for (int i = 1; i < walk.size(); ++i) {
    const int before = walk[i - 1]->mapTo(&app.root(), walk[i - 1]->rect().center()).y();
    const int now = walk[i]->mapTo(&app.root(), walk[i]->rect().center()).y();
    if (now < before - walk[i - 1]->height() / 2) ++upwards;
  }
  EXPECT_EQ(upwards, 1);
  // Backtab walks the same way back.
  press(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), walk[walk.size() - 2]);
}

TEST_F(Keyboard, EscapeClosesASheetAndADialogButNotTheSessionExpiredNotice) {
  auto* field = new QLineEdit;
  (void)showAppBottomSheet(field, &app.root());
  ModalRoute* sheet = ModalRoute::topmost();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), field);
  press(Qt::Key_Escape);
  EXPECT_TRUE(sheet->isClosed());

  auto* dialog = new AppDialog({.title = "Delete", .message = "deleteTenantMessage", .confirmLabel = "delete",
                                .cancelLabel = "cancel", .onConfirm = [] {}});
  (void)showAppDialog(&app.root(), dialog);
  ModalRoute* shown = ModalRoute::topmost();
  ASSERT_NE(shown, nullptr);
  press(Qt::Key_Tab);  // onto one of its buttons
  press(Qt::Key_Escape);
  EXPECT_TRUE(shown->isClosed());
  drainEvents();

  ASSERT_TRUE(app.signInAsLandlord());  // the notice is for a signed-in user
  app.root().expiryGuard()->onState(AuthSessionExpired{"Your session has expired. Please log in again."});
  drainEvents();
  ModalRoute* notice = ModalRoute::topmost();
  ASSERT_NE(notice, nullptr);
  press(Qt::Key_Escape);
  press(Qt::Key_Tab);
  press(Qt::Key_Escape);
  EXPECT_FALSE(notice->isClosed());
}

TEST_F(Keyboard, TheFocusedButtonDrawsTheRingAndSpaceTapsIt) {
  CraftedButton* signIn = login->signInButton();
  settleAnimations(&app.root());  // the page's entrance has ended: the button paints itself
  const QImage before = signIn->grab().toImage();
  signIn->setFocus(Qt::TabFocusReason);
  const QImage focused = signIn->grab().toImage();
  EXPECT_NE(before, focused);
  // The ring lies along the edge: the middle of the label row is untouched by it.
  const QPoint middle(focused.width() / 2, focused.height() / 2);
  EXPECT_EQ(before.pixel(middle), focused.pixel(middle));
  press(Qt::Key_Space);  // an empty form: the rules answer
  drainEvents();
  EXPECT_FALSE(login->emailField()->errorText().isEmpty());
}

}  // namespace
}  // namespace tenvora::test
