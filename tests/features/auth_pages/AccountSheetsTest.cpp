/*
 * Drives the sheets for changing the e-mail address and the password against the local backend,
 * with a landlord signed in. A test opens a sheet on the host window, finds its page inside the
 * topmost modal route, types, submits and lets the work settle. Results are read from field
 * errors, toasts, the open route and the backend's data. Field errors appear without a request;
 * errors of the backend come as a toast and leave the sheet open.
 */
#include "core/ui/routes/ModalRoute.h"
#include "features/auth/presentation/pages/AccountSheets.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"
#include "tests/features/auth_pages/PageFixture.h"

namespace tenvora::test {
namespace {

// A signed-in landlord with the account menu's host window.
class AccountSheets : public PageTest {
 protected:
  void SetUp() override {
    owner = s.harness.landlord("owner@example.com");
    bloc->add(LoginRequested{owner.email, owner.password, false});
    settle();
    ASSERT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));
    window = std::make_unique<QWidget>();
    window->resize(420, 860);
    window->show();
    drainEvents();
  }
  // Closes sheets until none is left, so that no route outlives the window it was opened on.
  void TearDown() override {
    while (ModalRoute::topmost()) ModalRoute::topmost()->closeWith({});
    PageTest::TearDown();
  }
  // Finds the page of the given type inside the topmost route, after pending events have let a
  // sheet open or give way to the next. Gives null when no route is open or when it holds another
  // page. The page goes away with its route, so a pointer must not be used after the sheet has
  // closed.
  template <class Sheet>
  Sheet* openSheet() {
    drainEvents();
    ModalRoute* route = ModalRoute::topmost();
    return route ? route->findChild<Sheet*>() : nullptr;
  }

  local::LocalBackend::Account owner;
};

TEST_F(AccountSheets, ChangesTheAddressWithTheCodeSentToTheNewOne) {
  openChangeEmailSheet(context(), window.get());
  auto* sheet = openSheet<ChangeEmailPage>();
  ASSERT_NE(sheet, nullptr);
  // Sent while empty: both fields show their error in one go, and no request leaves.
  sheet->submit();
  EXPECT_EQ(sheet->emailField()->errorText(), translate("enterValidEmail"));
  EXPECT_EQ(sheet->passwordInput()->field()->errorText(), translate("passwordIsRequired"));
  EXPECT_EQ(functionCalls("change-email"), 0);

  type(sheet->emailField(), " moved@example.com ");
  type(sheet->passwordInput()->field(), QString::fromStdString(owner.password));
  sheet->submit();
  EXPECT_EQ(sheet->emailField()->errorText(), translate("enterValidEmail"));  // spaces are refused
  retype(sheet->emailField(), "moved@example.com");
  sheet->submit();
  settle();
  EXPECT_EQ(toastKind(), ToastKind::success);

  auto* verify = openSheet<VerifyNewEmailPage>();
  ASSERT_NE(verify, nullptr);
  EXPECT_EQ(verify->newEmail(), "moved@example.com");
  // The verification page has replaced the first one and does not lie on top of it in the same
  // route.
  EXPECT_EQ(ModalRoute::topmost()->findChildren<ChangeEmailPage*>().size(), 0);
  // The sixth digit sends the code by itself, so there is no submit() here or below.
  verify->codeEntry()->insertText("000000");
  settle();
  EXPECT_EQ(toastKind(), ToastKind::error);
  EXPECT_NE(ModalRoute::topmost(), nullptr);
  QTest::keyClick(verify->codeEntry(), Qt::Key_A, Qt::ControlModifier);
  // Six steps empty the entry digit by digit, even if the select-all before has no effect.
  for (int i = 0; i < 6; ++i) QTest::keyClick(verify->codeEntry(), Qt::Key_Backspace);
  verify->codeEntry()->insertText(QString::fromStdString(s.codeFor("moved@example.com")));
  settle();
  EXPECT_EQ(toastText(), "Email successfully updated!");
  drainEvents();
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
  // This test creates a single account, so row 0 is the landlord's.
  EXPECT_EQ(s.harness.backend().adminRows("users")[0]["email"], "moved@example.com");
}

TEST_F(AccountSheets, ReturnInAFieldSubmitsTheSheetOnceItIsValid) {
  openChangeEmailSheet(context(), window.get());
  auto* sheet = openSheet<ChangeEmailPage>();
  ASSERT_NE(sheet, nullptr);
  // Return goes through the same checks as submit(), so an empty form shows its errors and sends
  // nothing.
  QTest::keyClick(sheet->emailField()->lineEdit(), Qt::Key_Return);
  settle();
  EXPECT_EQ(sheet->emailField()->errorText(), translate("enterValidEmail"));
  EXPECT_EQ(functionCalls("change-email"), 0);
  type(sheet->emailField(), "moved@example.com");
  type(sheet->passwordInput()->field(), QString::fromStdString(owner.password));
  QTest::keyClick(sheet->passwordInput()->field()->lineEdit(), Qt::Key_Return);
  settle();
  EXPECT_EQ(functionCalls("change-email"), 1);
  EXPECT_NE(openSheet<VerifyNewEmailPage>(), nullptr);
}

TEST_F(AccountSheets, AWrongPasswordOrATakenAddressKeepsTheSheetAndItsInput) {
  // Creates a second account, so that its address is in use.
  s.harness.landlord("taken@example.com");
  openChangeEmailSheet(context(), window.get());
  auto* sheet = openSheet<ChangeEmailPage>();
  ASSERT_NE(sheet, nullptr);
  // The first pair has a free address and a wrong password, the second the right password and a
  // used address, so each pair fails for one reason alone.
  for (const auto& [email, password] : std::vector<std::pair<QString, QString>>{
           {"moved@example.com", "wrong-password"}, {"taken@example.com", QString::fromStdString(owner.password)}}) {
    retype(sheet->emailField(), email);
    retype(sheet->passwordInput()->field(), password);
    sheet->submit();
    settle();
    EXPECT_EQ(toastKind(), ToastKind::error) << email.toStdString();
    // Compares the pointers: the same sheet must still be there, not a new one opened in its
    // place.
    EXPECT_EQ(openSheet<ChangeEmailPage>(), sheet);
    EXPECT_EQ(sheet->emailField()->lineEdit()->text(), email);
  }
}

TEST_F(AccountSheets, ChangesThePasswordAndReportsAWrongCurrentOne) {
  openChangePasswordSheet(context(), window.get());
  auto* sheet = openSheet<ChangePasswordPage>();
  ASSERT_NE(sheet, nullptr);
  sheet->submit();
  EXPECT_EQ(sheet->currentInput()->field()->errorText(), translate("currentPasswordIsRequired"));
  EXPECT_EQ(sheet->newPasswordInput()->field()->errorText(), translate("newPasswordIsRequired"));
  EXPECT_EQ(sheet->confirmInput()->field()->errorText(), "");  // equal to the empty new password
  // Five characters are too few. The confirmation is still empty and no longer equals the new
  // password, so its error appears now.
  type(sheet->newPasswordInput()->field(), "12345");
  sheet->submit();
  EXPECT_EQ(sheet->newPasswordInput()->field()->errorText(), translate("passwordMinLength"));
  EXPECT_EQ(sheet->confirmInput()->field()->errorText(), translate("passwordsDoNotMatch"));
  // Compared after the submit below, to show that the form passed its own checks and the refusal
  // came from the backend.
  const size_t sentBefore = s.http->sent.size();
  type(sheet->currentInput()->field(), "wrong-password");
  // The spaces are part of the password. The sign-in at the end uses them too, so trimming on the
  // way would make it fail.
  retype(sheet->newPasswordInput()->field(), " fresh1 ");
  type(sheet->confirmInput()->field(), " fresh1 ");
  sheet->submit();
  settle();
  EXPECT_GT(s.http->sent.size(), sentBefore);
  EXPECT_EQ(toastText(), "Exception: The current password you entered is incorrect.");
  EXPECT_EQ(openSheet<ChangePasswordPage>(), sheet);

  retype(sheet->currentInput()->field(), QString::fromStdString(owner.password));
  sheet->submit();
  settle();
  EXPECT_EQ(toastText(), translate("passwordChangedSuccessfully"));
  drainEvents();
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
  // A new client has no session, so its sign-in proves that the backend took the new password.
  auto client = s.harness.makeClient();
  EXPECT_TRUE(runTask(client->signInWithPassword(owner.email, " fresh1 ")).ok());
}

}  // namespace
}  // namespace tenvora::test
