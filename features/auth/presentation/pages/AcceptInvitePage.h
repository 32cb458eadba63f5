#pragma once
#include "core/ui/fields/TextController.h"
#include "features/auth/presentation/widgets/AuthPage.h"

namespace tenvora {

class CraftedButton;
class CraftedTextField;

// "/accept-invite": an invited team member types the invited address; the answer leads to the
// code entry, to password creation, or is explained in a warning.
class AcceptInvitePage : public AuthPage {
  Q_OBJECT
 public:
  explicit AcceptInvitePage(AuthPageContext context, QWidget* parent = nullptr);
  CraftedTextField* emailField() const { return email_; }
  CraftedButton* continueButton() const { return continue_; }
  void submit();

 protected:
  void onAuthState(const AuthState& state) override;
  void onFirstFrame() override;

 private:
  TextController emailText_;
  CraftedTextField* email_ = nullptr;
  CraftedButton* continue_ = nullptr;
};

}  // namespace tenvora
