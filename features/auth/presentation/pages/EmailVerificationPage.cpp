/*
 * Takes the emailed code for a sign-up or a password reset and moves on according to the answer.
 * args_.isPasswordReset picks the event that submit sends. onAuthState works as a small state
 * machine over waiting(): resend covers a request for a new code, code covers the check, and login
 * covers the automatic sign-in that may follow a verified sign-up. The resend row is driven by
 * countdown_ and isResending_, and refreshResendRow must run after either changes so that the
 * widgets match.
 */
#include "features/auth/presentation/pages/EmailVerificationPage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"

namespace tenvora {
namespace {

// The primary-tinted note under the code cells.
class InfoBox : public QWidget {
 public:
  InfoBox(const QString& key, QWidget* parent = nullptr) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(new IconView(icons::info(), 20, [] { return theme().primary; }), 0, Qt::AlignTop);
    auto* text = new TextView({}, appFont(13, 500), [] { return theme().primary; });
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextKey(key);
    row->addWidget(text, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The colour is read at each paint, so a theme change shows on the next repaint. The fill has
    // 5 percent opacity.
    p.setBrush(withOpacity(theme().primary, 0.05));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }
};

int quarterWindowHeight() {
  // Measures the primary screen, not the window: 1080 available pixels give 270, while 360 give 90
  // and are raised to 100. With no screen the height is 180.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? std::max(100, screen->availableGeometry().height() / 4) : 180;
}

}  // namespace

EmailVerificationPage::EmailVerificationPage(AuthPageContext context, EmailVerificationArgs args, QWidget* parent)
    : AuthPage(std::move(context), parent), args_(std::move(args)) {
  // The interval is set once; startCountdown later starts the timer without giving one.
  countdownTimer_.setInterval(kCountdownStep);
  connect(&countdownTimer_, &QTimer::timeout, this, &EmailVerificationPage::countdownTick);

  code_ = new CodeEntry({.controller = &codeText_, .onCompleted = [this] { submit(); }, .cellSize = 52});
  auto* codeRow = new QWidget;
  auto* codeLayout = new QHBoxLayout(codeRow);
  codeLayout->setContentsMargins(0, 0, 0, 0);
  codeLayout->addStretch(1);
  codeLayout->addWidget(code_);
  codeLayout->addStretch(1);

  verify_ = primaryButton("verifyEmail", [this] { submit(); }, 40);

  auto* resendRow = new QWidget;
  auto* resendLayout = new QHBoxLayout(resendRow);
  resendLayout->setContentsMargins(0, 0, 0, 0);
  resendLayout->setSpacing(0);
  resendText_ = new TextView({}, appFont(13, 500), [] { return withOpacity(theme().onSurface, 0.8); });
  countdownText_ = new TextView({}, appFont(13, 600), [] { return theme().primary; });
  resend_ = new CompactTextButton({.textKey = "resend", .onPressed = [this] { resendCode(); }, .fontSize = 16,
                                   .fontWeight = 600});
  resendSpinner_ = new LoadingAnimation(16);
  resendLayout->addStretch(1);
  resendLayout->addWidget(resendText_);
  resendLayout->addWidget(countdownText_);
  resendLayout->addWidget(resend_);
  resendLayout->addWidget(resendSpinner_);
  resendLayout->addStretch(1);

  auto* actions = new QWidget;
  auto* actionColumn = new QVBoxLayout(actions);
  actionColumn->setContentsMargins(0, 0, 0, 0);
  actionColumn->setSpacing(4);
  actionColumn->addWidget(verify_);
  actionColumn->addWidget(resendRow);

  auto* scaffold = new IllustratedFormScaffold(
      {.illustration = new IllustrationView(kLetterIllustration, quarterWindowHeight()),
       .titleKey = "checkYourEmail",
       .subtitleKey = "verificationCodeInstruction",
       .subtitleValues = {{"firstName", QString::fromStdString(args_.firstName)},
                          {"email", QString::fromStdString(args_.email)}},
       .fields = {codeRow, new InfoBox("spamFolderInfo")},
       .actions = {actions},
       .sectionGap = 12,
       .fieldGap = 8,
       .showBack = AuthPage::context().canPop,
       .onBack = [this] { nav().pop(); }},
      this);
  setBody(scaffold);
  setInitialFocus(this, code_);
  // Must come after the widgets are built: it uses verify_ and the whole resend row, fills the
  // labels created empty above and decides which parts are visible.
  refreshResendRow();
}

void EmailVerificationPage::onFirstFrame() {
  bloc().add(AuthStateResetRequested{});
}

void EmailVerificationPage::updateLoading(bool loading) {
  // A running request of either kind disables the verify button, but a resend does not put the
  // loading sign on it, because resendSpinner_ already shows that.
  verify_->setDisabledState(loading);
  verify_->setLoading(loading && !isResending_);
}

void EmailVerificationPage::refreshResendRow() {
  // The row has three looks. With countdown_ at 5 it shows the resend label and " 5s" without a
  // button; at 0 it shows the question and the button; during a resend the spinner takes the
  // button's place.
  if (countdown_ > 0) {
    resendText_->setTextKey("resend");
    countdownText_->setPlainText(QStringLiteral(" %1s").arg(countdown_));
  } else {
    resendText_->setTextKey("didntReceiveCode");
    countdownText_->setPlainText({});
  }
  countdownText_->setVisible(countdown_ > 0);
  resend_->setVisible(countdown_ == 0 && !isResending_);
  resendSpinner_->setVisible(isResending_);
  updateLoading(isLoadingState());
}

void EmailVerificationPage::submit() {
  // Both a completed code and the button call this method, so a second call is dropped while a
  // request is running.
  if (isLoadingState()) return;
  const std::string code = trimmedText(codeText_.text());
  if (args_.isPasswordReset) {
    send(ResetOtpSubmitted{args_.email, code}, Waiting::code);
  } else {
    send(SignUpOtpSubmitted{args_.email, code}, Waiting::code);
  }
}

void EmailVerificationPage::resendCode() {
  // Hiding the button is not the only barrier: a direct call is also ignored during the pause and
  // while a resend is running.
  if (countdown_ >= 1 || isResending_) return;
  // Set before send, so that a loading update caused by the request is already treated as a resend
  // and the verify button stays without its loading sign.
  isResending_ = true;
  refreshResendRow();
  send(VerificationCodeResendRequested{args_.email, args_.isPasswordReset}, Waiting::resend);
}

void EmailVerificationPage::startCountdown() {
  // Cleared before the refresh below, which would otherwise keep the spinner visible and, at the
  // end of the pause, the button hidden.
  isResending_ = false;
  countdown_ = int(kResendPause.count());
  countdownTimer_.start();
  refreshResendRow();
}

void EmailVerificationPage::countdownTick() {
  // From 2 the ticks give 1 and then 0. At 0 the timer stops, and the refresh brings the resend
  // button back.
  if (countdown_ > 0) --countdown_;
  if (countdown_ == 0) countdownTimer_.stop();
  refreshResendRow();
}

void EmailVerificationPage::onAuthState(const AuthState& state) {
  if (waiting() == Waiting::resend) {
    if (std::holds_alternative<VerificationCodeResent>(state)) {
      settleWithSuccess(QStringLiteral("Verification code resent successfully"));
      startCountdown();
    } else if (const auto* failure = std::get_if<VerificationFailure>(&state)) {
      settleWithError(failure->message);
      // No pause starts after a failure: countdown_ was already 0 when the resend began, so the
      // button returns at once.
      isResending_ = false;
      refreshResendRow();
    }
    return;
  }
  if (waiting() == Waiting::code) {
    if (const auto* s = std::get_if<AuthEmailVerifiedNeedsPassword>(&state)) {
      // The password held from the sign-up is dropped, because the user chooses one on the next
      // page.
      args_.password.reset();
      settleWithSuccess(QStringLiteral("Verification successful! Please create your password."));
      nav().push("/create-password", userExtra(s->user));
    } else if (std::holds_alternative<AuthEmailVerified>(state)) {
      // This is only a toast, without settling, because the wait may carry on as Waiting::login.
      successToast(QStringLiteral("Email verified! Logging you in..."));
      // Automatic sign-in needs the password from the sign-up. Without one, or after a password
      // reset, the wait is ended and the user signs in on the login page.
      if (args_.password && !args_.isPasswordReset) {
        // The sign-up password serves this one sign-in and is not kept past it.
        const std::string password = *std::exchange(args_.password, std::nullopt);
        send(LoginRequested{args_.email, password, false}, Waiting::login);
      } else {
        stopWaiting();
        nav().go("/login", {});
      }
    } else if (const auto* s = std::get_if<PasswordResetStepCompleted>(&state)) {
      settleWithSuccess(QStringLiteral("Verification successful! Please set your new password."));
      nav().replace("/reset-password", QVariantMap{{"email", QString::fromStdString(s->email)}});
    } else if (const auto* s = std::get_if<VerificationFailure>(&state)) {
      settleWithError(s->message);
    } else if (std::holds_alternative<AuthError>(state)) {
      settleWithError(QStringLiteral("Auto-login failed. Please login manually."));
      nav().go("/login", {});
    }
    // Returning here keeps the state that ended this phase from also being examined by the login
    // phase, which the send above may just have started.
    return;
  }
  if (waiting() == Waiting::login) {
    if (std::holds_alternative<AuthSuccess>(state)) {
      stopWaiting();
      nav().go("/home", {});
    } else if (std::holds_alternative<AuthError>(state) || std::holds_alternative<AuthEmailNotVerified>(state)) {
      // An unverified address ends the automatic attempt just as an error does. The held password
      // was given up when the login was sent, so the user has to type it on the login page.
      settleWithError(QStringLiteral("Auto-login failed. Please login manually."));
      nav().go("/login", {});
    }
  }
}

}  // namespace tenvora
