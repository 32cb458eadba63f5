/*
 * Declares the sign-in page, whose text controllers hold the entered credentials and whose corner
 * holds the appearance controls. onFirstFrame(), submit() and forgetCredentials() start requests,
 * and onAuthState() receives their outcome. Outside changes of theme or language enter through the
 * settings_ subscription and end in refreshAppearance().
 */
#pragma once
#include <QPointer>

#include "core/ui/fields/TextController.h"
#include "features/auth/presentation/widgets/AuthPage.h"

class QCheckBox;

namespace tenvora {

class AppDropdownBase;
class CompactTextButton;
class CraftedButton;
class CraftedTextField;
class IllustratedFormScaffold;
class PasswordInput;

// The public entry page ("/login"): sign in with address and password, remember them on this
// device, switch theme and language, and reach the other account pages and the legal pages.
class LoginPage : public AuthPage {
  Q_OBJECT
 public:
  explicit LoginPage(AuthPageContext context, QWidget* parent = nullptr);

  CraftedTextField* emailField() const { return email_; }
  PasswordInput* passwordInput() const { return password_; }
  QCheckBox* rememberBox() const { return remember_; }
  CompactTextButton* forgetButton() const { return forget_; }
  CraftedButton* signInButton() const { return signIn_; }
  CraftedButton* languageButton() const { return language_; }
  AppDropdownBase* themeSelector() const { return themeSelector_; }
  IllustratedFormScaffold* scaffold() const { return scaffold_; }
  bool rememberMe() const { return rememberMe_; }

  void submit();
  void forgetCredentials();

 protected:
  void onAuthState(const AuthState& state) override;
  void onFirstFrame() override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget* buildCorner();
  void refreshForget();
  void refreshAppearance();
  void setRememberMe(bool value);

  TextController emailText_;
  TextController passwordText_;
  // Mirrors the check box and goes out with the login request; code should change it through
  // setRememberMe() so that the two stay equal.
  bool rememberMe_ = false;
  IllustratedFormScaffold* scaffold_ = nullptr;
  CraftedTextField* email_ = nullptr;
  PasswordInput* password_ = nullptr;
  QCheckBox* remember_ = nullptr;
  CompactTextButton* forget_ = nullptr;
  CraftedButton* signIn_ = nullptr;
  // Positioned by hand in the top right corner; null until the constructor has finished the form.
  QWidget* corner_ = nullptr;
  CraftedButton* language_ = nullptr;
  // Kept as the base type, but refreshAppearance() relies on it being an AppDropdown<ThemeMode>.
  AppDropdownBase* themeSelector_ = nullptr;
  // The language the button's label was last chosen for, compared on each appearance change to
  // skip needless relabelling.
  std::string shownLanguage_;
  Subscription settings_;
};

}  // namespace tenvora
