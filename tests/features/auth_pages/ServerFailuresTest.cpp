/*
 * Checks what the auth pages show when a request fails. One fixture runs a table of attempts: it
 * arms a fault for a path, lets the attempt fill in and send its page, then checks the toast, the
 * moves and what the page still holds. Public pages get a new window per attempt, while the
 * signed-in sheets open one after another over a shared window. The other fixture drops a sign-in
 * and compares the offline text by language. In both, the fault has to be armed before the request
 * goes out and cleared before the next step that needs a working backend.
 */
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "features/auth/presentation/pages/AcceptInvitePage.h"
#include "features/auth/presentation/pages/AccountSheets.h"
#include "features/auth/presentation/pages/EmailVerificationPage.h"
#include "features/auth/presentation/pages/ForgotPasswordPage.h"
#include "features/auth/presentation/pages/LoginPage.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"
#include "tests/features/auth_pages/PageFixture.h"
#include "tests/support/RenderToPng.h"

namespace tenvora::test {
namespace {

using Action = local::FaultRule::Action;

// Shows a page, fills it in and sends it; answers what the page still holds afterwards.
using Attempt = std::function<std::function<QString()>()>;

class ServerFailures : public PageTest {
 protected:
  // Every case fails once with a 503 and once with a dropped connection: an error or warning toast,
  // no move, the input kept.
  void expectEachFailureKeepsTheInput(const std::vector<std::pair<std::string, Attempt>>& cases) {
    // The whole table runs with the 503 first and then again with the dropped connection, so an
    // attempt runs twice and has to build its page anew.
    for (const auto action : {Action::respond, Action::drop}) {
      for (const auto& [function, attempt] : cases) {
        // Labels the failure, since the checks are shared: a dropped reset reads
        // "/functions/v1/reset-password (dropped)".
        const std::string where = function + (action == Action::drop ? " (dropped)" : " (503)");
        // Clears the previous case's toast, so that the one found below belongs to this attempt.
        dismissActiveToast();
        // Armed before the attempt runs, because the attempt itself sends the request.
        s.harness.failNext(function, action, -1, 503);
        // The returned function holds a bare pointer to the page. It stays good through the checks
        // below because the page is replaced only when the next attempt starts.
        const auto kept = attempt();
        settle();
        s.harness.backend().clearFaults();
        EXPECT_TRUE(toastKind() == ToastKind::error || toastKind() == ToastKind::warning) << where;
        EXPECT_FALSE(toastText().isEmpty()) << where;
        EXPECT_FALSE(kept().isEmpty()) << where;
        EXPECT_TRUE(moves.empty()) << where;
        // The check above does not stop the test, so a stray move is dropped here to keep it from
        // failing the later cases too.
        moves.clear();
      }
    }
  }
};

TEST_F(ServerFailures, OnThePublicPages) {
  s.harness.landlord("owner@example.com");
  expectEachFailureKeepsTheInput({
      {"/functions/v1/check-user-status",
       [&] {
         auto* page = show<AcceptInvitePage>();
         type(page->emailField(), "owner@example.com");
         page->submit();
         return std::function<QString()>([page] { return page->emailField()->lineEdit()->text(); });
       }},
      {"/functions/v1/forgot-password",
       [&] {
         auto* page = show<ForgotPasswordPage>();
         type(page->emailField(), "owner@example.com");
         page->submit();
         return std::function<QString()>([page] { return page->emailField()->lineEdit()->text(); });
       }},
      {"/functions/v1/verify-email-otp",
       [&] {
         auto* page = show<EmailVerificationPage>(EmailVerificationArgs{"owner@example.com", "", false, std::nullopt});
         // No submit call follows: entering the six digits has to send the code by itself, or no
         // toast would appear.
         page->codeEntry()->insertText("123456");
         return std::function<QString()>([page] { return page->codeEntry()->code(); });
       }},
      {"/functions/v1/reset-password",
       [&] {
         auto* page = show<ResetPasswordPage>(std::string("owner@example.com"));
         // Both fields get the same text, so the form's own checks pass and the request reaches
         // the armed fault.
         type(page->newPasswordInput()->field(), "fresh12");
         type(page->confirmInput()->field(), "fresh12");
         page->submit();
         return std::function<QString()>([page] { return page->newPasswordInput()->field()->lineEdit()->text(); });
       }},
  });
}

TEST_F(ServerFailures, OnTheSignedInSheets) {
  const auto owner = s.harness.landlord("owner@example.com");
  // Signs in before any fault is armed; the token path is one of those made to fail further down.
  bloc->add(LoginRequested{owner.email, owner.password, false});
  settle();
  ASSERT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));
  // Built by hand because show() would fill the window with a page, while the sheets need a window
  // to open over. It stays for all the attempts, so the sheets can keep a pointer to it.
  window = std::make_unique<QWidget>();
  window->resize(420, 860);
  window->show();
  // Takes a function that builds the page, not a finished page, so that the sheets of earlier
  // attempts are closed and their events drained before the new one exists.
  const auto sheet = [&](auto make) {
    while (ModalRoute::topmost()) ModalRoute::topmost()->closeWith({});
    drainEvents();
    auto* page = make();
    showAppBottomSheet(page, window.get());
    drainEvents();
    return page;
  };
  expectEachFailureKeepsTheInput({
      {"/functions/v1/change-email",
       [&] {
         auto* page = sheet([&] { return new ChangeEmailPage(context(), window.get()); });
         type(page->emailField(), "moved@example.com");
         type(page->passwordInput()->field(), QString::fromStdString(owner.password));
         page->submit();
         return std::function<QString()>([page] { return page->emailField()->lineEdit()->text(); });
       }},
      {"/functions/v1/verify-email-change-otp",
       [&] {
         auto* page = sheet([&] { return new VerifyNewEmailPage(context(), window.get(), "moved@example.com"); });
         page->codeEntry()->insertText("123456");
         return std::function<QString()>([page] { return page->codeEntry()->code(); });
       }},
      {"/auth/v1/token",  // the change of password signs in with the current one first
       [&] {
         auto* page = sheet([&] { return new ChangePasswordPage(context(), window.get()); });
         type(page->currentInput()->field(), QString::fromStdString(owner.password));
         type(page->newPasswordInput()->field(), "changed-1");
         type(page->confirmInput()->field(), "changed-1");
         page->submit();
         return std::function<QString()>([page] { return page->newPasswordInput()->field()->lineEdit()->text(); });
       }},
  });
  while (ModalRoute::topmost()) ModalRoute::topmost()->closeWith({});
}

}  // namespace
}  // namespace tenvora::test

namespace tenvora::test {
namespace {

// Uses the localized fixture because the last row leaves the application in Amharic and dark,
// which TearDown puts back.
class UnreachableBackend : public LocalizedPageTest {};

// A sign-in that cannot reach the backend names the address it tried under the offline message, in the language
// shown; a refusal by a reachable backend does not.
TEST_F(UnreachableBackend, TheOfflineMessageNamesTheAddressInBothLanguages) {
  const auto owner = s.harness.landlord("owner@example.com");
  const QString url = QString::fromStdString(s.harness.config().url);
  struct Row {
    AppLocale locale;
    bool light;
    QString line;
  };
  // Both themes expect the same text for a language; the theme makes a difference only to the
  // rendered image.
  const Row rows[] = {
      {AppLocale::en, true, "Could not reach the backend at " + url + "."},
      {AppLocale::en, false, "Could not reach the backend at " + url + "."},
      {AppLocale::am, true, QString::fromUtf8("አገልጋዩን ማግኘት አልተቻለም፦ ") + url},
      {AppLocale::am, false, QString::fromUtf8("አገልጋዩን ማግኘት አልተቻለም፦ ") + url},
  };
  for (const auto& row : rows) {
    const QString name = QStringLiteral("login-unreachable-%1-%2")
                             .arg(row.light ? "light" : "dark", row.locale == AppLocale::am ? "am" : "en");
    SCOPED_TRACE(name.toStdString());
    runTask(LocaleController::instance().switchLocale(row.locale));
    applyTheme(*qApp, row.light);
    dismissActiveToast();
    auto* page = show<LoginPage>();
    type(page->emailField(), QString::fromStdString(owner.email));
    // Wrong on purpose: once the backend can be reached, the second submit must be refused instead
    // of signing in.
    type(page->passwordInput()->field(), "wrong-password");
    s.harness.failNext("/auth/v1/token", Action::drop, -1);
    page->submit();
    settle();
    s.harness.backend().clearFaults();
    EXPECT_EQ(toastKind(), ToastKind::error);
    // The first line is the same in all four rows. Only the line with the address, after the
    // break, follows the language.
    EXPECT_EQ(toastText(), "No internet connection. Please check your network and try again.\n" + row.line);
    // Rendered before the toast is dismissed, while the message is still up.
    EXPECT_FALSE(renderToPng(window.get(), name, pageBackgroundColor()).isNull());
    // Reached, the backend's own answer stands alone.
    dismissActiveToast();
    // Sends the same input again without retyping, which works because the failed attempt left the
    // fields filled.
    page->submit();
    settle();
    EXPECT_EQ(toastKind(), ToastKind::error);
    EXPECT_FALSE(toastText().contains(url)) << toastText().toStdString();
  }
}

}  // namespace
}  // namespace tenvora::test
