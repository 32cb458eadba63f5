/*
 * Covers two steps of a password reset: asking for a code by e-mail address, and choosing the new
 * password. Both pages build their form in the constructor, then submit() checks the fields and
 * sends one request under a Waiting value. onAuthState() reacts only while that same value is
 * pending, so states caused by other requests pass by. A sent code leads to the e-mail
 * verification page, a changed password to the login page.
 */
#include "features/auth/presentation/pages/ForgotPasswordPage.h"

#include <QLineEdit>

#include "core/ui/animated/AnimatedLogo.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"

namespace tenvora {

ForgotPasswordPage::ForgotPasswordPage(AuthPageContext context, QWidget* parent)
    : AuthPage(std::move(context), parent) {
  email_ = textInput({.controller = &emailText_,
                      .hintKey = "enterEmail",
                      .icon = icons::mail(),
                      .rule = emailRule("emailIsRequired", "pleaseEnterValidEmail"),
                      .keyboard = Qt::ImhEmailCharactersOnly});
  submit_ = primaryButton("submit", [this] { submit(); }, 40);
  setPrimaryAction(submit_);
  // The back settings read AuthPage::context() because the parameter named context hides that
  // accessor here and has already been moved into the base class.
  auto* scaffold = new IllustratedFormScaffold(
      {.illustration = new IllustrationView(kPasswordInputIllustration, 180),
       .illustrationHeightFactor = 1.2,
       .titleKey = "forgotPassword",
       .subtitleKey = "forgotPasswordInstruction",
       .fields = {new AnimatedFieldWrapper(captioned("email", email_), "email-field")},
       .actions = {submit_},
       .sectionGap = 12,
       .fieldGap = 8,
       .showBack = AuthPage::context().canPop,
       .onBack = [this] { nav().pop(); }},
      this);
  setBody(scaffold);
  setInitialFocus(this, email_->lineEdit());
}

void ForgotPasswordPage::submit() {
  if (!readyToSubmit({email_})) return;
  // The address goes out trimmed, so blanks pasted around it do not become part of the request.
  send(ForgotPasswordRequested{trimmedText(emailText_.text())}, Waiting::resetCode);
}

void ForgotPasswordPage::onAuthState(const AuthState& state) {
  if (waiting() != Waiting::resetCode) return;
  if (const auto* sent = std::get_if<ResetCodeSent>(&state)) {
    settleWithSuccess(QStringLiteral("Reset code sent! Please check your email."));
    // The address comes from the answer, not from the field, which may have been edited since.
    // isPasswordReset must travel as a real bool: the route conversion keeps bools, and the
    // verification page reads it as one. "there" stands in for a first name, which is not known at
    // this point.
    nav().push("/email-verification", QVariantMap{{"email", QString::fromStdString(sent->email)},
                                                  {"firstName", QStringLiteral("there")},
                                                  {"isPasswordReset", true}});
  } else if (const auto* failure = std::get_if<ResetCodeFailure>(&state)) {
    settleWithError(failure->message);
  }
}

ResetPasswordPage::ResetPasswordPage(AuthPageContext context, std::string email, QWidget* parent)
    : AuthPage(std::move(context), parent), email_(std::move(email)) {
  // The same key is given for both messages, so an empty and a too short password read alike.
  newPassword_ = new PasswordInput(&newText_, "enterAtLeast6Characters",
                                   minLengthRule(6, "passwordMinLength", "passwordMinLength"));
  // The rule holds a pointer to newText_, so the confirmation is compared with the new password as
  // it stands at the check.
  confirm_ = new PasswordInput(&confirmText_, "reEnterNewPassword",
                               confirmRule(&newText_, QString("pleaseConfirmYourPassword"), "passwordsDoNotMatch"));
  reset_ = primaryButton("Reset Password", [this] { submit(); }, 48);
  setPrimaryAction(reset_);
  auto* scaffold = new IllustratedFormScaffold(
      {.illustration = new IllustrationView(kPasswordIllustration, 180),
       .titleKey = "createNewPassword",
       .subtitleKey = "resetPasswordInstruction",
       .subtitleValues = {{"email", QString::fromStdString(email_)}},
       .fields = {captioned("newPassword", newPassword_), captioned("confirmNewPassword", confirm_)},
       .actions = {reset_},
       .sectionGap = 12,
       .fieldGap = 8,
       .showBack = AuthPage::context().canPop,
       .onBack = [this] { nav().pop(); }},
      this);
  setBody(scaffold);
  setInitialFocus(this, newPassword_->field()->lineEdit());
}

// Asks for a reset of the state left by the preceding step before the user submits anything here.
void ResetPasswordPage::onFirstFrame() { bloc().add(AuthStateResetRequested{}); }

void ResetPasswordPage::submit() {
  if (!readyToSubmit({newPassword_->field(), confirm_->field()})) return;
  // The password is sent exactly as typed, untrimmed, since blanks may belong to it.
  send(PasswordResetRequested{email_, newText_.text().toStdString()}, Waiting::reset);
}

void ResetPasswordPage::onAuthState(const AuthState& state) {
  if (waiting() != Waiting::reset) return;
  if (std::holds_alternative<PasswordResetStepCompleted>(state)) {
    settleWithSuccess(QStringLiteral("Password reset successful! Please login with your new password."));
    nav().go("/login", {});
  } else if (const auto* error = std::get_if<AuthError>(&state)) {
    settleWithError(error->message);
  }
}

}  // namespace tenvora
