#pragma once
#include <optional>

#include "core/ui/fields/TextController.h"
#include "features/auth/presentation/widgets/AuthPage.h"

namespace tenvora {

class CraftedButton;
class PasswordInput;

// "/create-password": an invited member whose address is confirmed chooses a password and is
// signed in. Without a user record it explains that the invitation link must be opened again.
class CreatePasswordPage : public AuthPage {
  Q_OBJECT
 public:
  CreatePasswordPage(AuthPageContext context, std::optional<UserModel> user, QWidget* parent = nullptr);

  bool showsMissingUser() const { return !user_; }
  PasswordInput* newPasswordInput() const { return newPassword_; }
  PasswordInput* confirmInput() const { return confirm_; }
  CraftedButton* setButton() const { return set_; }
  CraftedButton* backToLoginButton() const { return backToLogin_; }
  int missingUserToasts() const { return missingUserToasts_; }
  void submit();
  void backToLogin();

 protected:
  void onAuthState(const AuthState& state) override;
  void onFirstFrame() override;

 private:
  QWidget* buildMissingUser();
  QWidget* buildForm();
  void showMissingUserToast();

  std::optional<UserModel> user_;
  TextController newText_, confirmText_;
  PasswordInput* newPassword_ = nullptr;
  PasswordInput* confirm_ = nullptr;
  CraftedButton* set_ = nullptr;
  CraftedButton* backToLogin_ = nullptr;
  bool missingUserToastShown_ = false;
  int missingUserToasts_ = 0;
};

}  // namespace tenvora
