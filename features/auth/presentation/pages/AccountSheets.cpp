/*
 * Builds the account sheets for changing an email address or a password and handles the bloc's
 * answers to them. Each page sends one event under its own Waiting mark and ignores states that
 * arrive while that mark is not set. An address change takes two sheets: ChangeEmailPage closes
 * itself once the code is sent and opens VerifyNewEmailPage with the new address. Success closes a
 * sheet, while failure shows the message and leaves it open. The open functions create a page and
 * show it as a bottom sheet over the host.
 */
#include "features/auth/presentation/pages/AccountSheets.h"

#include <QHBoxLayout>

#include "core/calendar/format/BottomPadding.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/IconHeaderPanel.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/l10n/Translate.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"

namespace tenvora {
namespace {

constexpr double kSheetBannerPadding = 118;
constexpr auto kVerifySheetTitle = "verifyNewEmail";

int sheetBottomPadding(QWidget* host) {
  // Without a host the window width counts as 0, and the int conversion below drops any fraction
  // of the padding.
  const QWidget* window = host ? host->window() : nullptr;
  return int(bottomBarPadding(window ? window->width() : 0, 0, kSheetBannerPadding));
}

QWidget* spacer(int height) {
  auto* gap = new QWidget;
  gap->setFixedHeight(height);
  return gap;
}

}  // namespace

ChangeEmailPage::ChangeEmailPage(AuthPageContext context, QWidget* host, QWidget* parent)
    : AuthPage(std::move(context), parent), host_(host) {
  // Toasts go to the host rather than the sheet, because success closes the sheet right after
  // raising its message.
  setToastHost(host);
  // Both message arguments of the rule are the same key, so the user reads one text whichever of
  // its checks fails.
  email_ = textInput({.controller = &emailText_,
                      .hintKey = "enterNewEmail",
                      .icon = icons::mail(),
                      .rule = emailRule("enterValidEmail", "enterValidEmail"),
                      .keyboard = Qt::ImhEmailCharactersOnly});
  password_ = new PasswordInput(&passwordText_, "enterCurrentPassword", requiredRule("passwordIsRequired"));
  submit_ = primaryButton("submit", [this] { submit(); }, 36);
  setPrimaryAction(submit_);
  auto* card = new SectionCard({.title = UiString("changeEmail"),
                                .body = {captioned("newEmail", email_), spacer(8),
                                         captioned("currentPassword", password_), spacer(8), submit_},
                                .bodyPadding = {12, 0, 12, 12},
                                .radius = 20});
  setBody(new IconHeaderPanel({.icon = icons::mail(), .children = {card}, .bottomPadding = sheetBottomPadding(host)}));
}

void ChangeEmailPage::submit() {
  if (!readyToSubmit({email_, password_->field()})) return;
  // The address is trimmed, but the password is sent exactly as typed, since spaces can be part of
  // it.
  send(EmailChangeRequested{trimmedText(emailText_.text()), passwordText_.text().toStdString()}, Waiting::emailChange);
}

void ChangeEmailPage::onAuthState(const AuthState& state) {
  if (waiting() != Waiting::emailChange) return;
  if (const auto* sent = std::get_if<EmailChangeCodeSent>(&state)) {
    settleWithSuccess(sent->message);
    // Context, host and address are copied before closeTopRoute, because closing the sheet may
    // destroy this page. After that call only these locals are used.
    const AuthPageContext next = context();
    // A QPointer turns null when its widget is destroyed, so a host lost during the close means
    // that no second sheet is opened.
    QPointer<QWidget> host = host_;
    const std::string newEmail = sent->newEmail;
    closeTopRoute(this);
    if (host) openVerifyNewEmailSheet(next, host, newEmail);
  } else if (const auto* failure = std::get_if<EmailChangeFailure>(&state)) {
    settleWithError(failure->message);
  }
}

VerifyNewEmailPage::VerifyNewEmailPage(AuthPageContext context, QWidget* host, std::string newEmail, QWidget* parent)
    : AuthPage(std::move(context), parent), newEmail_(std::move(newEmail)) {
  setToastHost(host);
  // A completed code submits by itself, through the same method as the button.
  code_ = new CodeEntry({.controller = &codeText_, .onCompleted = [this] { submit(); }, .cellSize = 56});
  auto* codeRow = new QWidget;
  auto* row = new QHBoxLayout(codeRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(code_);
  row->addStretch(1);
  verify_ = primaryButton("verify", [this] { submit(); }, 40);
  setPrimaryAction(verify_);
  setBody(new IconHeaderPanel({.icon = icons::verified(),
                               .title = "checkYourNewInbox",
                               .subtitle = UiString::key("enterCodeSentToNewEmail", {},
                                                         {{"email", QString::fromStdString(newEmail_)}}),
                               .children = {codeRow, spacer(24), verify_}}));
  setInitialFocus(this, code_);
}

void VerifyNewEmailPage::submit() {
  // Entering the last character and pressing the button can both land here; the second call
  // returns while the first request is still running.
  if (isLoadingState()) return;
  // The address comes from the first sheet and cannot be edited here, so the code is submitted for
  // the address it was sent to.
  send(EmailChangeOtpSubmitted{newEmail_, trimmedText(codeText_.text())}, Waiting::emailCode);
}

void VerifyNewEmailPage::onAuthState(const AuthState& state) {
  if (waiting() != Waiting::emailCode) return;
  if (std::holds_alternative<EmailChangeSuccess>(state)) {
    settleWithSuccess(QStringLiteral("Email successfully updated!"));
    closeTopRoute(this);
  } else if (const auto* failure = std::get_if<EmailChangeFailure>(&state)) {
    settleWithError(failure->message);
  }
}

ChangePasswordPage::ChangePasswordPage(AuthPageContext context, QWidget* host, QWidget* parent)
    : AuthPage(std::move(context), parent) {
  setToastHost(host);
  current_ = new PasswordInput(&currentText_, "enterCurrentPassword", requiredRule("currentPasswordIsRequired"));
  // With a minimum of 6, an entry of five characters is refused and one of six is accepted.
  newPassword_ =
      new PasswordInput(&newText_, "enterNewPassword", minLengthRule(6, "newPasswordIsRequired", "passwordMinLength"));
  // The rule gets a pointer to newText_, so it can compare with the new password as it stands at
  // each check, not as it was when the sheet was built.
  confirm_ = new PasswordInput(&confirmText_, "reEnterNewPassword",
                               confirmRule(&newText_, std::nullopt, "passwordsDoNotMatch"));
  submit_ = primaryButton("submit", [this] { submit(); }, 36);
  setPrimaryAction(submit_);
  auto* card = new SectionCard({.title = UiString("changePassword"),
                                .body = {captioned("currentPassword", current_), spacer(8),
                                         captioned("newPassword", newPassword_), spacer(8),
                                         captioned("confirmNewPassword", confirm_), spacer(8), submit_},
                                .bodyPadding = {12, 0, 12, 12},
                                .radius = 20});
  setBody(new IconHeaderPanel({.icon = icons::key(), .children = {card}, .bottomPadding = sheetBottomPadding(host)}));
}

void ChangePasswordPage::submit() {
  // The confirmation takes part only in this check; the request below carries just the current and
  // the new password, both untrimmed.
  if (!readyToSubmit({current_->field(), newPassword_->field(), confirm_->field()})) return;
  send(PasswordChangeRequested{currentText_.text().toStdString(), newText_.text().toStdString()},
       Waiting::passwordChange);
}

void ChangePasswordPage::onAuthState(const AuthState& state) {
  if (waiting() != Waiting::passwordChange) return;
  // A refused change arrives as the general AuthError, not as a failure state of its own, so the
  // Waiting check above is what ties the error to this request.
  if (std::holds_alternative<PasswordChangeSuccess>(state)) {
    settleWithSuccess(translate("passwordChangedSuccessfully"));
    closeTopRoute(this);
  } else if (const auto* error = std::get_if<AuthError>(&state)) {
    settleWithError(error->message);
  }
}

// The sheet's options are named locals: g++ 12 mishandles temporaries inside a co_await expression.
QCoro::Task<> openChangeEmailSheet(AuthPageContext context, QWidget* host) {
  QWidget* sheet = new ChangeEmailPage(std::move(context), host);
  SheetOptions options;
  co_await showAppBottomSheet(sheet, host, options);
}

// newEmail is taken by value because ChangeEmailPage starts this coroutine without awaiting it,
// and its local string is gone once that method returns.
QCoro::Task<> openVerifyNewEmailSheet(AuthPageContext context, QWidget* host, std::string newEmail) {
  QWidget* sheet = new VerifyNewEmailPage(std::move(context), host, std::move(newEmail));
  SheetOptions options;
  options.titleKey = QString::fromLatin1(kVerifySheetTitle);
  // The other two sheets keep the default options; this one is marked as not dismissible, since
  // the address change is not complete until the code is accepted.
  options.isDismissible = false;
  co_await showAppBottomSheet(sheet, host, options);
}

QCoro::Task<> openChangePasswordSheet(AuthPageContext context, QWidget* host) {
  QWidget* sheet = new ChangePasswordPage(std::move(context), host);
  SheetOptions options;
  co_await showAppBottomSheet(sheet, host, options);
}

}  // namespace tenvora
