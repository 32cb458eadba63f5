#pragma once
#include <QPointer>

#include <QCoroTask>

#include "core/ui/fields/TextController.h"
#include "features/auth/presentation/widgets/AuthPage.h"

namespace tenvora {

class CodeEntry;
class CraftedButton;
class CraftedTextField;
class PasswordInput;
class TextView;

// The first sheet of an e-mail change: the new address and the current password. On success it
// closes and opens VerifyNewEmailPage over the same host.
class ChangeEmailPage : public AuthPage {
  Q_OBJECT
 public:
  ChangeEmailPage(AuthPageContext context, QWidget* host, QWidget* parent = nullptr);
  CraftedTextField* emailField() const { return email_; }
  PasswordInput* passwordInput() const { return password_; }
  CraftedButton* submitButton() const { return submit_; }
  void submit();

 protected:
  void onAuthState(const AuthState& state) override;

 private:
  QPointer<QWidget> host_;
  TextController emailText_, passwordText_;
  CraftedTextField* email_ = nullptr;
  PasswordInput* password_ = nullptr;
  CraftedButton* submit_ = nullptr;
};

// The second sheet: the code sent to the new address.
class VerifyNewEmailPage : public AuthPage {
  Q_OBJECT
 public:
  VerifyNewEmailPage(AuthPageContext context, QWidget* host, std::string newEmail, QWidget* parent = nullptr);
  CodeEntry* codeEntry() const { return code_; }
  CraftedButton* verifyButton() const { return verify_; }
  const std::string& newEmail() const { return newEmail_; }
  void submit();

 protected:
  void onAuthState(const AuthState& state) override;

 private:
  std::string newEmail_;
  TextController codeText_;
  CodeEntry* code_ = nullptr;
  CraftedButton* verify_ = nullptr;
};

// The sheet that replaces the password of the signed-in user.
class ChangePasswordPage : public AuthPage {
  Q_OBJECT
 public:
  ChangePasswordPage(AuthPageContext context, QWidget* host, QWidget* parent = nullptr);
  PasswordInput* currentInput() const { return current_; }
  PasswordInput* newPasswordInput() const { return newPassword_; }
  PasswordInput* confirmInput() const { return confirm_; }
  CraftedButton* submitButton() const { return submit_; }
  void submit();

 protected:
  void onAuthState(const AuthState& state) override;

 private:
  TextController currentText_, newText_, confirmText_;
  PasswordInput* current_ = nullptr;
  PasswordInput* newPassword_ = nullptr;
  PasswordInput* confirm_ = nullptr;
  CraftedButton* submit_ = nullptr;
};

// Open the sheets over the host's window (the settings page and the account menu do).
QCoro::Task<> openChangeEmailSheet(AuthPageContext context, QWidget* host);
QCoro::Task<> openVerifyNewEmailSheet(AuthPageContext context, QWidget* host, std::string newEmail);
QCoro::Task<> openChangePasswordSheet(AuthPageContext context, QWidget* host);

}  // namespace tenvora
