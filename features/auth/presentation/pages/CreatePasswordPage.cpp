/*
 * Shows a password form for a known invited user, or an error panel when no user record was
 * passed. The constructor picks one of the two bodies for the life of the page, so the widget
 * pointers of the other stay null. submit sends PasswordSetRequested with the user's id, address
 * and new password, and onAuthState goes to the home page on AuthSuccess. backToLogin resets the
 * auth state and logs out before leaving for the login page.
 */
#include "features/auth/presentation/pages/CreatePasswordPage.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"

namespace tenvora {
namespace {

// The toggle of this page draws a slightly smaller eye.
constexpr qreal kToggleIconFactor = 0.56;
// Bounds for the icon size. Both inputs get the same three values, so their toggles match.
constexpr qreal kToggleMinIcon = 12;
constexpr qreal kToggleMaxIcon = 22;

}  // namespace

CreatePasswordPage::CreatePasswordPage(AuthPageContext context, std::optional<UserModel> user, QWidget* parent)
    : AuthPage(std::move(context), parent), user_(std::move(user)) {
  setBody(user_ ? buildForm() : buildMissingUser());
  // Only buildForm sets newPassword_, so the error panel gets no initial focus from here.
  if (newPassword_) setInitialFocus(this, newPassword_->field()->lineEdit());
}

QWidget* CreatePasswordPage::buildMissingUser() {
  auto* page = new QWidget;
  // A plain child QWidget does not fill its own background by default, so the Window colour set
  // below would not show without this.
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, pageBackgroundColor());
  page->setPalette(palette);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch(1);
  column->addWidget(new IconView(icons::error(), 64, [] { return material::red(); }), 0, Qt::AlignHCenter);
  column->addSpacing(24);
  auto* title = new TextView(QStringLiteral("Missing User Information"), textFont(TextRole::titleMedium, 700),
                             [] { return material::red(); });
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  column->addSpacing(16);
  auto* body = new TextView(
      QStringLiteral("We couldn't retrieve your details. Please click the link in your invitation email again."),
      textFont(TextRole::bodyMedium), [] { return theme().onSurface; });
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  column->addWidget(body);
  column->addSpacing(32);
  backToLogin_ = primaryButton("Back to Login", [this] { backToLogin(); }, 40);
  column->addWidget(backToLogin_);
  column->addStretch(1);
  return page;
}

QWidget* CreatePasswordPage::buildForm() {
  // The length rule gets the same text for both messages, so an empty entry and one of five
  // characters read alike.
  newPassword_ = new PasswordInput(
      &newText_, "Enter at least 6 characters",
      minLengthRule(6, "Password must be at least 6 characters", "Password must be at least 6 characters"), nullptr,
      kToggleIconFactor, kToggleMinIcon, kToggleMaxIcon);
  // Given a pointer to newText_, the rule can compare with the first field's text at the time of
  // each check.
  confirm_ = new PasswordInput(&confirmText_, "Re-enter your new password",
                               confirmRule(&newText_, QString("Please confirm your password"), "Passwords do not match"),
                               nullptr, kToggleIconFactor, kToggleMinIcon, kToggleMaxIcon);
  set_ = primaryButton("Set Password and Continue", [this] { submit(); }, 48);
  setPrimaryAction(set_);
  // The two-argument arg fills both places in one pass, so a name that itself contains %2 is shown
  // unchanged. A missing address becomes an empty string.
  const QString subtitle = QStringLiteral("Welcome, %1! Please create a secure password for your account associated with %2.")
                               .arg(QString::fromStdString(user_->firstName), QString::fromStdString(user_->email.value_or("")));
  auto* scaffold = new IllustratedFormScaffold({.illustration = new IllustrationView(kPasswordIllustration, 180),
                                                .titleKey = "Create Your Password",
                                                .subtitleKey = subtitle,
                                                .fields = {captioned("New Password", newPassword_),
                                                           captioned("Confirm New Password", confirm_)},
                                                .actions = {set_},
                                                .sectionGap = 12,
                                                .fieldGap = 8,
                                                .showBack = AuthPage::context().canPop,
                                                .onBack = [this] { nav().pop(); }});
  // The subtitle holds the user's name and address: shown as they are, never looked up.
  scaffold->subtitleView()->setPlainText(subtitle);
  return scaffold;
}

void CreatePasswordPage::onFirstFrame() {
  bloc().add(AuthStateResetRequested{});
  // Raised here and not in the constructor, because the page is not yet on screen while it is
  // being built.
  if (!user_) showMissingUserToast();
}

void CreatePasswordPage::showMissingUserToast() {
  // onFirstFrame and submit can both ask for this toast. The flag lets it through once per page,
  // so missingUserToasts_ goes from 0 to 1 and stays there.
  if (missingUserToastShown_) return;
  missingUserToastShown_ = true;
  ++missingUserToasts_;
  errorToast(QStringLiteral("User information is missing. Please restart the process."));
}

void CreatePasswordPage::submit() {
  // newPassword_ is null on the error panel, so a call made there ends before the fields are read.
  if (!newPassword_ || !readyToSubmit({newPassword_->field(), confirm_->field()})) return;
  // A record may come without an address, and the form is still built for it. The request needs
  // one, so sending stops here; the dereference of email below relies on this check.
  if (!user_ || user_->email.value_or("").empty()) {
    showMissingUserToast();
    return;
  }
  send(PasswordSetRequested{user_->userId, *user_->email, newText_.text().toStdString()}, Waiting::passwordSet);
}

void CreatePasswordPage::backToLogin() {
  bloc().add(AuthStateResetRequested{});
  // An invitation link left the invited backend session open: end it before the login page.
  bloc().add(LogoutRequested{false, std::nullopt});
  nav().go("/login", {});
}

void CreatePasswordPage::onAuthState(const AuthState& state) {
  // AuthSuccess also follows an ordinary sign-in, so it leads to the home page only while this
  // page's own request is awaited.
  if (waiting() != Waiting::passwordSet) return;
  if (std::holds_alternative<AuthSuccess>(state)) {
    settleWithSuccess(QStringLiteral("Password set successfully! Welcome aboard!"));
    nav().go("/home", {});
  } else if (const auto* error = std::get_if<AuthError>(&state)) {
    settleWithError(error->message);
  }
}

}  // namespace tenvora
