/*
 * Declares the pages for requesting a reset code and for setting the new password. Both follow the
 * same cycle inherited from AuthPage: build the form, send a request from submit(), and settle it
 * in onAuthState().
 */
#pragma once
#include "core/ui/fields/TextController.h"
#include "features/auth/presentation/widgets/AuthPage.h"

namespace tenvora {

class CraftedButton;
class CraftedTextField;
class PasswordInput;

// "/forgot-password": the address a reset code is sent to.
class ForgotPasswordPage : public AuthPage {
  Q_OBJECT
 public:
  explicit ForgotPasswordPage(AuthPageContext context, QWidget* parent = nullptr);
  CraftedTextField* emailField() const { return email_; }
  CraftedButton* submitButton() const { return submit_; }
  void submit();

 protected:
  void onAuthState(const AuthState& state) override;

 private:
  TextController emailText_;
  // The widget pointers are set once in the constructor and stay the same afterwards.
  CraftedTextField* email_ = nullptr;
  CraftedButton* submit_ = nullptr;
};

// "/reset-password": the new password after a verified reset code; then the login page.
class ResetPasswordPage : public AuthPage {
  Q_OBJECT
 public:
  ResetPasswordPage(AuthPageContext context, std::string email, QWidget* parent = nullptr);
  PasswordInput* newPasswordInput() const { return newPassword_; }
  PasswordInput* confirmInput() const { return confirm_; }
  CraftedButton* resetButton() const { return reset_; }
  void submit();

 protected:
  void onAuthState(const AuthState& state) override;
  void onFirstFrame() override;

 private:
  // The account being reset, fixed at construction: shown in the subtitle and sent with the new
  // password. The page has no field to change it.
  std::string email_;
  TextController newText_, confirmText_;
  PasswordInput* newPassword_ = nullptr;
  PasswordInput* confirm_ = nullptr;
  CraftedButton* reset_ = nullptr;
};

}  // namespace tenvora
