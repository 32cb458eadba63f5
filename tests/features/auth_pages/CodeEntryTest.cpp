/*
 * Drives the code entry, the verification page and the forgotten-password path against a local
 * backend, typing into the widgets as a user would. After a request a test calls settle() and then
 * reads the toast, the recorded moves or the last body sent. A move is recorded, not followed, so
 * a longer flow checks it, clears the list and shows the next page itself with matching arguments.
 * Time-dependent steps advance the fixture's clock or call the countdown by hand instead of
 * waiting.
 */
#include <QTest>

#include "core/l10n/LocaleController.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/auth/presentation/pages/EmailVerificationPage.h"
#include "features/auth/presentation/pages/ForgotPasswordPage.h"
#include "features/auth/presentation/pages/LoginPage.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"
#include "tests/features/auth_pages/PageFixture.h"

namespace tenvora::test {
namespace {

using CodeEntryTest = PageTest;

constexpr auto kEmail = "sara@example.com";

// A signed-up, unconfirmed account; the code it was mailed is in the stand-in's log.
class UnconfirmedAccount : public PageTest {
 protected:
  // Signs up through the bloc, not through a form, so a code for kEmail already exists when a test
  // body starts.
  void SetUp() override {
    bloc->add(SignUpRequested{"Sara", "B", "+251911", kEmail, "secret12", "ET"});
    settle();
    s.takeStates();
  }
  // Passes the password used in SetUp. The case of a page without one builds its own arguments.
  EmailVerificationPage* openCode(bool isPasswordReset = false) {
    return show<EmailVerificationPage>(
        EmailVerificationArgs{kEmail, "Sara", isPasswordReset, std::string("secret12")});
  }
};

TEST_F(CodeEntryTest, TakesOnlyDigitsAndAPastedCodeFillsTheCells) {
  TextController code;
  int completed = 0;
  CodeEntry entry({.controller = &code, .onCompleted = [&] { ++completed; }});
  // The letters and the blank are dropped: "1a2 b" leaves "12".
  QTest::keyClicks(&entry, "1a2 b");
  EXPECT_EQ(code.text(), "12");
  QTest::keyClick(&entry, Qt::Key_Backspace);
  EXPECT_EQ(code.text(), "1");
  // The entry holds "1" at this point. The paste brings the digits 23456789, of which 23456 fill
  // the five free cells; 7, 8 and 9 are dropped, and completion is reported once.
  entry.insertText(" 23-45 67 89");
  EXPECT_EQ(code.text(), "123456");
  EXPECT_EQ(completed, 1);
  // A full entry ignores a further digit, and the ignored key must not report completion a second
  // time, since completion is what sends a code on the page.
  QTest::keyClicks(&entry, "7");
  EXPECT_EQ(code.text(), "123456");
  EXPECT_EQ(completed, 1);
}

TEST_F(UnconfirmedAccount, AWrongAndAnExpiredCodeAreRefusedAndTheCodeStays) {
  auto* page = openCode();
  // No button is pressed: filling the sixth cell is enough to send the code.
  page->codeEntry()->insertText("000000");
  settle();
  EXPECT_EQ(toastKind(), ToastKind::error);
  EXPECT_TRUE(toastText().endsWith("Invalid or expired verification code")) << toastText().toStdString();
  EXPECT_EQ(page->codeEntry()->code(), "000000");
  EXPECT_TRUE(moves.empty());

  // The real code is read first and then made to expire, so the second refusal is due to its age
  // and not to wrong digits.
  const QString real = QString::fromStdString(s.codeFor(kEmail));
  s.clock->advance(std::chrono::minutes(11));
  // Both refusals have the same text, so the first toast has to go or the later check could pass
  // on it.
  dismissActiveToast();
  // One backspace here and five in the loop empty the six cells. Without that the full entry would
  // ignore the inserted code and nothing would be sent.
  QTest::keyClick(page->codeEntry(), Qt::Key_Backspace);
  for (int i = 0; i < 5; ++i) QTest::keyClick(page->codeEntry(), Qt::Key_Backspace);
  page->codeEntry()->insertText(real);
  settle();
  EXPECT_TRUE(toastText().endsWith("Invalid or expired verification code")) << toastText().toStdString();
  EXPECT_TRUE(moves.empty());
}

TEST_F(UnconfirmedAccount, AResendWaitsSixtySecondsStepByStep) {
  auto* page = openCode();
  EXPECT_EQ(page->resendText()->text(), translate("didntReceiveCode"));
  EXPECT_TRUE(page->resendButton()->isVisibleTo(page));
  // Kept to prove that the resend issues a different code.
  const std::string firstCode = s.codeFor(kEmail);

  s.clock->advance(std::chrono::seconds(61));  // a new code comes at most once a minute
  page->resendButton()->click();
  // Checked before settle(), while the request is still unanswered: the spinner has taken the
  // button's place.
  EXPECT_TRUE(page->isResending());
  EXPECT_FALSE(page->resendButton()->isVisibleTo(page));
  EXPECT_TRUE(page->resendSpinner()->isVisibleTo(page));
  settle();
  EXPECT_EQ(toastText(), "Verification code resent successfully");
  // The count starts after the resend has succeeded. The timer's interval is one second, so 60
  // ticks make the minute.
  EXPECT_EQ(page->countdown(), 60);
  EXPECT_EQ(page->countdownTimer()->interval(), 1000);
  EXPECT_EQ(page->resendText()->text(), translate("resend"));
  EXPECT_FALSE(page->resendButton()->isVisibleTo(page));
  EXPECT_NE(s.codeFor(kEmail), firstCode);
  // A sign-up resend carries no "type"; the reset flow further down sends "password_reset" in that
  // field.
  EXPECT_FALSE(s.http->lastFunctionBody("resend-verification-code").contains("type"));

  page->resendCode();  // during the count: nothing
  // Ticks are called directly to avoid a real minute of waiting. 59 of them take the count from 60
  // to 1, where the button is still held back; the sixtieth reaches 0, stops the timer and
  // restores the text and the button.
  for (int i = 0; i < 59; ++i) page->countdownTick();
  EXPECT_EQ(page->countdown(), 1);
  // Still one call, so the resendCode() made during the count sent nothing.
  EXPECT_EQ(functionCalls("resend-verification-code"), 1);
  page->countdownTick();
  EXPECT_EQ(page->countdown(), 0);
  EXPECT_FALSE(page->countdownTimer()->isActive());
  EXPECT_EQ(page->resendText()->text(), translate("didntReceiveCode"));
  EXPECT_TRUE(page->resendButton()->isVisibleTo(page));
}

TEST_F(UnconfirmedAccount, AFailedResendBringsTheButtonBack) {
  auto* page = openCode();
  // The backend answers this one path with 503 until clearFaults() is called.
  s.harness.failNext("/functions/v1/resend-verification-code", local::FaultRule::Action::respond, -1, 503);
  page->resendButton()->click();
  settle();
  s.harness.backend().clearFaults();
  EXPECT_EQ(toastKind(), ToastKind::error);
  EXPECT_FALSE(page->isResending());
  EXPECT_TRUE(page->resendButton()->isVisibleTo(page));
  // A failed resend starts no countdown, so the user can try again at once.
  EXPECT_EQ(page->countdown(), 0);
}

TEST_F(UnconfirmedAccount, WithoutAPasswordAConfirmedAccountGoesToTheLoginPage) {
  // With no password among its arguments the page cannot sign in by itself. The code is still
  // accepted, and the user is sent to type the password on the login page.
  auto* page = show<EmailVerificationPage>(EmailVerificationArgs{kEmail, "", false, std::nullopt});
  page->codeEntry()->insertText(QString::fromStdString(s.codeFor(kEmail)));
  settle();
  EXPECT_EQ(toastText(), "Email verified! Logging you in...");
  EXPECT_EQ(moveTexts(), QStringList{"go /login"});
}

// Forgot password → code → new password → sign in with it.
TEST_F(PageTest, ResetsAForgottenPasswordAndSignsInWithTheNewOne) {
  const auto account = s.harness.landlord("owner@example.com");
  auto* forgot = show<ForgotPasswordPage>();
  // The leading blank is not trimmed but refused as an invalid address. That answer comes from the
  // form itself, so no settle() is needed before reading it.
  type(forgot->emailField(), " owner@example.com");
  forgot->submit();
  EXPECT_EQ(forgot->emailField()->errorText(), translate("pleaseEnterValidEmail"));
  retype(forgot->emailField(), "owner@example.com");
  forgot->submit();
  settle();
  EXPECT_EQ(toastText(), "Reset code sent! Please check your email.");
  // Asserted, not expected, because the next line indexes the list and must not run on an empty
  // one.
  ASSERT_EQ(moveTexts(), QStringList{"push /email-verification"});
  const QVariantMap extra = moves[0].extra.toMap();
  // The form asks for an address and no name, so "there" fills the place of the first name.
  EXPECT_EQ(extra.value("firstName").toString(), "there");
  EXPECT_TRUE(extra.value("isPasswordReset").toBool());
  moves.clear();

  auto* code = show<EmailVerificationPage>(EmailVerificationArgs{"owner@example.com", "there", true, std::nullopt});
  // What matters here is the body of the resend, not its outcome. The code typed next is whichever
  // one the log holds for the address by then.
  code->resendButton()->click();
  settle();
  EXPECT_EQ(s.http->lastFunctionBody("resend-verification-code")["type"], "password_reset");
  code->codeEntry()->insertText(QString::fromStdString(s.codeFor("owner@example.com")));
  settle();
  ASSERT_EQ(moveTexts(), QStringList{"replace /reset-password"});
  EXPECT_EQ(moves[0].extra.toMap().value("email").toString(), "owner@example.com");
  moves.clear();

  auto* reset = show<ResetPasswordPage>(std::string("owner@example.com"));
  // The two entries differ in their last character alone, and both start with a blank, which is
  // typed again at the sign-in below.
  type(reset->newPasswordInput()->field(), " fresh1");
  type(reset->confirmInput()->field(), " fresh2");
  reset->submit();
  EXPECT_EQ(reset->confirmInput()->field()->errorText(), translate("passwordsDoNotMatch"));
  retype(reset->confirmInput()->field(), " fresh1");
  reset->submit();
  settle();
  EXPECT_EQ(toastText(), "Password reset successful! Please login with your new password.");
  ASSERT_EQ(moveTexts(), QStringList{"go /login"});
  moves.clear();

  auto* login = show<LoginPage>();
  type(login->emailField(), "owner@example.com");
  // The old password is tried first: its refusal shows that the reset replaced it and did not
  // merely add a second one.
  type(login->passwordInput()->field(), QString::fromStdString(account.password));
  login->submit();
  settle();
  EXPECT_EQ(toastKind(), ToastKind::error);
  retype(login->passwordInput()->field(), " fresh1");
  login->submit();
  settle();
  EXPECT_EQ(moveTexts(), QStringList{"go /home"});
}

// The reset page once reused the code page's "enter it below", with no code field below it.
TEST_F(PageTest, TheResetPageSubtitleAsksForTheNewPasswordInBothLanguages) {
  // Both sentences are filled with the same address, so a difference between them can come from
  // the wording alone.
  const QMap<QString, QString> email{{"email", "owner@example.com"}};
  for (const AppLocale locale : {AppLocale::en, AppLocale::am}) {
    // The language is switched before the page is built, so the subtitle is created in it.
    runTask(LocaleController::instance().switchLocale(locale));
    auto* reset = show<ResetPasswordPage>(std::string("owner@example.com"));
    auto* scaffold = reset->findChild<IllustratedFormScaffold*>();
    ASSERT_NE(scaffold, nullptr);
    const QString shown = scaffold->subtitleView()->text();
    EXPECT_EQ(shown, translate("resetPasswordInstruction", {}, email));
    EXPECT_NE(shown, translate("verificationCodeInstruction", {}, email));
    EXPECT_TRUE(shown.contains("owner@example.com"));
  }
  // The controller is one shared instance, so English has to be restored or later tests would read
  // Amharic texts.
  runTask(LocaleController::instance().switchLocale(AppLocale::en));
  EXPECT_EQ(translate("resetPasswordInstruction", {}, email), "Choose a new password for owner@example.com.");
}

// Opens the reset page directly, with no code confirmed before. Both entries match and are long
// enough, so the form lets them through and the refusal answers the request. The typed password
// stays in its field.
TEST_F(PageTest, AResetWithoutAVerifiedCodeIsRefused) {
  s.harness.landlord("owner@example.com");
  auto* reset = show<ResetPasswordPage>(std::string("owner@example.com"));
  type(reset->newPasswordInput()->field(), "fresh12");
  type(reset->confirmInput()->field(), "fresh12");
  reset->submit();
  settle();
  EXPECT_EQ(toastKind(), ToastKind::error);
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(reset->newPasswordInput()->field()->lineEdit()->text(), "fresh12");
}

}  // namespace
}  // namespace tenvora::test
