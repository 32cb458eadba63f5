#pragma once
#include <QTimer>

#include <chrono>
#include <optional>

#include "core/ui/fields/TextController.h"
#include "features/auth/presentation/widgets/AuthPage.h"

namespace tenvora {

class CodeEntry;
class CompactTextButton;
class CraftedButton;
class LoadingAnimation;
class TextView;

struct EmailVerificationArgs {
  std::string email;
  std::string firstName;
  bool isPasswordReset = false;
  std::optional<std::string> password;  // chosen at sign-up: signs in after the check
};

// "/email-verification": the six-digit e-mailed code of a new or invited account or of a password
// reset, with a re-send that then waits kResendPause.
class EmailVerificationPage : public AuthPage {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds kResendPause{60};
  static constexpr std::chrono::seconds kCountdownStep{1};

  EmailVerificationPage(AuthPageContext context, EmailVerificationArgs args, QWidget* parent = nullptr);

  CodeEntry* codeEntry() const { return code_; }
  CraftedButton* verifyButton() const { return verify_; }
  CompactTextButton* resendButton() const { return resend_; }
  LoadingAnimation* resendSpinner() const { return resendSpinner_; }
  TextView* resendText() const { return resendText_; }
  int countdown() const { return countdown_; }
  bool isResending() const { return isResending_; }
  bool holdsPassword() const { return args_.password.has_value(); }
  QTimer* countdownTimer() { return &countdownTimer_; }

  void submit();
  void resendCode();
  // One step of the countdown (the timer's handler).
  void countdownTick();

 protected:
  void onAuthState(const AuthState& state) override;
  void onFirstFrame() override;
  void updateLoading(bool loading) override;

 private:
  void refreshResendRow();
  void startCountdown();

  EmailVerificationArgs args_;
  TextController codeText_;
  CodeEntry* code_ = nullptr;
  CraftedButton* verify_ = nullptr;
  TextView* resendText_ = nullptr;
  TextView* countdownText_ = nullptr;
  CompactTextButton* resend_ = nullptr;
  LoadingAnimation* resendSpinner_ = nullptr;
  QTimer countdownTimer_;
  int countdown_ = 0;
  bool isResending_ = false;
};

}  // namespace tenvora
