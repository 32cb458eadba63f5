#include <QCheckBox>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "features/auth/presentation/pages/LoginPage.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "tests/features/auth_pages/PageFixture.h"

namespace tenvora::test {
namespace {

using LoginPageTest = PageTest;

TEST_F(LoginPageTest, RefusesBadInputUnderEachFieldAndSendsNothing) {
  struct Case {
    QString email, password, emailError, passwordError;
  };
  const std::vector<Case> cases{
      {"", "", translate("emailRequiredError"), translate("passwordRequiredError")},
      {"a@b.c", "secret1", translate("emailInvalidError"), ""},
      {" abebe@example.com", "secret1", translate("emailInvalidError"), ""},  // tested as typed
      {"abebe@example.com ", "secret1", translate("emailInvalidError"), ""},
      {"abebe@example.com", "12345", "", translate("passwordLengthError")},
  };
  for (const Case& c : cases) {
    // A fresh page per row, because type() adds to what a field holds and would otherwise join
    // this row's text to the last one's.
    auto* page = show<LoginPage>();
    type(page->emailField(), c.email);
    type(page->passwordInput()->field(), c.password);
    page->submit();
    drainEvents();
    EXPECT_EQ(page->emailField()->errorText(), c.emailError) << c.email.toStdString();
    EXPECT_EQ(page->passwordInput()->field()->errorText(), c.passwordError) << c.email.toStdString();
  }
  // Checked once after the loop: the list of sent requests grows over the whole test, so one
  // request from any row would fail it.
  EXPECT_TRUE(s.http->sent.empty());
}

TEST_F(LoginPageTest, RemembersTheAccountThenForgetsIt) {
  const auto demo = s.harness.landlord("demo@example.com");
  auto* page = show<LoginPage>();
  EXPECT_FALSE(page->forgetButton()->isVisible());
  type(page->emailField(), QString::fromStdString(demo.email));
  type(page->passwordInput()->field(), QString::fromStdString(demo.password));
  // The button appears from typed input alone; nothing has been submitted or stored yet.
  EXPECT_TRUE(page->forgetButton()->isVisible());
  page->rememberBox()->setChecked(true);
  page->submit();
  settle();
  ASSERT_EQ(moveTexts(), QStringList{"go /home"});
  EXPECT_EQ(s.stored("remembered_email"), demo.email);

  bloc->add(LogoutRequested{});
  settle();
  // The first page is gone once this returns, so the pointer must be reassigned. Whatever the new
  // page shows was restored from storage, after a logout.
  page = show<LoginPage>();
  settle();
  EXPECT_EQ(page->emailField()->lineEdit()->text().toStdString(), demo.email);
  EXPECT_EQ(page->passwordInput()->field()->lineEdit()->text().toStdString(), demo.password);
  EXPECT_TRUE(page->rememberBox()->isChecked());

  page->forgetButton()->click();
  settle();
  EXPECT_TRUE(page->emailField()->lineEdit()->text().isEmpty());
  EXPECT_TRUE(page->passwordInput()->field()->lineEdit()->text().isEmpty());
  EXPECT_FALSE(page->rememberBox()->isChecked());
  EXPECT_FALSE(page->forgetButton()->isVisible());
  EXPECT_EQ(toastText(), "Saved credentials forgotten");
  EXPECT_FALSE(s.stored("remembered_email").has_value());
}

TEST_F(LoginPageTest, AWrongPasswordShowsTheFailureAndKeepsTheInput) {
  const auto demo = s.harness.landlord("demo@example.com");
  auto* page = show<LoginPage>();
  type(page->emailField(), QString::fromStdString(demo.email));
  type(page->passwordInput()->field(), " wrong-password ");
  page->submit();
  page->submit();  // a second press while the first runs sends nothing more
  settle();
  // Both submits ran before any events were drained, so the second met a request still under way.
  // Seeding the account adds nothing to this count.
  EXPECT_EQ(s.http->sent.size(), 1u);
  EXPECT_EQ(toastKind(), ToastKind::error);
  EXPECT_FALSE(toastText().isEmpty());
  EXPECT_FALSE(page->signInButton()->isLoading());
  EXPECT_EQ(page->passwordInput()->field()->lineEdit()->text(), " wrong-password ");
  EXPECT_TRUE(moves.empty());
}

TEST_F(LoginPageTest, AnUnverifiedAccountIsSentToTheCodeEntry) {
  s.harness.backend().reset();
  // Signed up but never confirmed.
  bloc->add(SignUpRequested{"Sara", "B", "+251911", "sara@example.com", "secret12", "ET"});
  settle();
  auto* page = show<LoginPage>();
  type(page->emailField(), "sara@example.com");
  type(page->passwordInput()->field(), "secret12");
  page->submit();
  settle();
  EXPECT_EQ(toastKind(), ToastKind::warning);
  // The sign-up went straight to the bloc with no page on show, so this single move comes from the
  // login page.
  ASSERT_EQ(moveTexts(), QStringList{"push /email-verification"});
  const QVariantMap extra = moves[0].extra.toMap();
  EXPECT_EQ(extra.value("email").toString(), "sara@example.com");
  // Empty although the account was signed up as "Sara": the login form has no name to pass on.
  EXPECT_EQ(extra.value("firstName").toString(), "");
}

TEST_F(LoginPageTest, AnExpiredSessionIsToldOnceOnOpening) {
  bloc->add(SessionExpiredWhileInactive{});
  settle();
  ASSERT_TRUE(std::holds_alternative<AuthSessionExpired>(bloc->state()));
  show<LoginPage>();
  settle();
  EXPECT_EQ(toastText(), translate("sessionExpired"));
  // Opening the page also moves the bloc out of the expired state, which is why the second page
  // below has nothing to tell.
  EXPECT_FALSE(std::holds_alternative<AuthSessionExpired>(bloc->state()));
  // Without this the first toast could still be up and be mistaken for a second one.
  dismissActiveToast();
  show<LoginPage>();
  settle();
  EXPECT_TRUE(toastText().isEmpty());
}

TEST_F(LoginPageTest, LinksLeadToTheOtherPages) {
  auto* page = show<LoginPage>();
  // Moves are recorded, not followed, so the page survives the clicks and one loop can press link
  // after link. The expected list depends on the order findChildren returns them in.
  for (auto* link : page->findChildren<CompactTextButton*>()) link->click();
  EXPECT_EQ(moveTexts(), (QStringList{"push /accept-invite", "push /forgot-password", "push /signup",
                                      "push /privacy-policy", "push /terms-service"}));
}

}  // namespace
}  // namespace tenvora::test
