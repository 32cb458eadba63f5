/*
 * Asks for the invited address and routes by the state the bloc returns. submit checks the field,
 * then sends InviteStatusCheckRequested marked as Waiting::inviteCheck. onAuthState acts only
 * while that mark is set: it pushes the verification page or the create-password page, or shows a
 * warning and stays.
 */
#include "features/auth/presentation/pages/AcceptInvitePage.h"

#include <QLineEdit>

#include "core/foundation/AppLog.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"

namespace tenvora {

AcceptInvitePage::AcceptInvitePage(AuthPageContext context, QWidget* parent) : AuthPage(std::move(context), parent) {
  email_ = textInput({.controller = &emailText_,
                      .hintKey = "enterEmail",
                      .icon = icons::mail(),
                      .rule = emailRule("emailIsRequired", "enterValidEmail"),
                      .keyboard = Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase});
  continue_ = primaryButton("proceed", [this] { submit(); }, 40);
  setPrimaryAction(continue_);
  auto* scaffold = new IllustratedFormScaffold({.illustration = new IllustrationView(kLetterIllustration, 180),
                                                .titleKey = "acceptYourInvitation",
                                                .subtitleKey = "pleaseEnterInvitationEmail",
                                                .fields = {email_},
                                                .actions = {continue_},
                                                .sectionGap = 8,
                                                .fieldGap = 8,
                                                .showBack = AuthPage::context().canPop,
                                                .onBack = [this] { nav().pop(); }},
                                               this);
  setBody(scaffold);
  setInitialFocus(this, email_->lineEdit());
}

// Asks the bloc to reset, so that a result left by an earlier page is not carried into this one.
void AcceptInvitePage::onFirstFrame() { bloc().add(AuthStateResetRequested{}); }

void AcceptInvitePage::submit() {
  if (!readyToSubmit({email_})) return;
  // Outer spaces are cut first, so a pasted address with a trailing blank is asked about without
  // it.
  const std::string email = trimmedText(emailText_.text());
  consoleLine("AcceptInvitePage - Checking invite status for: " + email);
  send(InviteStatusCheckRequested{email}, Waiting::inviteCheck);
}

void AcceptInvitePage::onAuthState(const AuthState& state) {
  consoleLine("AcceptInvitePage - AuthBloc state changed: " + describeValue(state));
  // The bloc can also report states that this page did not ask for; those are logged above and go
  // no further.
  if (waiting() != Waiting::inviteCheck) return;
  if (const auto* s = std::get_if<InviteNeedsEmailVerification>(&state)) {
    consoleLine("User needs email verification, navigating to verification page");
    settleWithSuccess(s->message);
    // A fixed word fills firstName, because the verification text greets the user by that value.
    nav().push("/email-verification",
               QVariantMap{{"email", QString::fromStdString(s->email)}, {"firstName", QStringLiteral("there")}});
  } else if (const auto* s = std::get_if<InviteNeedsPassword>(&state)) {
    consoleLine("User needs password creation, navigating to create password page");
    settleWithSuccess(s->message);
    nav().push("/create-password", userExtra(s->user));
  } else if (const auto* s = std::get_if<InviteStatusMessage>(&state)) {
    // The two remaining outcomes leave the page open with a warning, so the address can be
    // corrected and sent again.
    consoleLine("Invite status failure: " + s->message);
    settleWithWarning(s->message);
  } else if (const auto* s = std::get_if<InviteStatusFailure>(&state)) {
    consoleLine("Auth failure: " + s->message);
    settleWithWarning(s->message);
  }
}

}  // namespace tenvora
