/*
 * Declares the sign-up form as an AuthPage that keeps its typed text in controllers and its chosen
 * country in selected_. The constructor creates the widgets, and the getters hand out pointers to
 * them. selectCountry() and submit() are public, so the form can be driven from code just as from
 * its selector and button. Answers come back through the protected onAuthState().
 */
#pragma once
#include <vector>

#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/fields/TextController.h"
#include "features/auth/presentation/widgets/AuthPage.h"

namespace tenvora {

class AppDropdownBase;
class CraftedButton;
class CraftedTextField;
class PasswordInput;
class TextView;

// "/signup": a new landlord's names, country and phone, address and password; the e-mailed code
// is then entered on the verification page.
class SignUpPage : public AuthPage {
  Q_OBJECT
 public:
  explicit SignUpPage(AuthPageContext context, QWidget* parent = nullptr);

  // The widgets behind these pointers belong to the page's widget tree; callers must not delete
  // them.
  CraftedTextField* firstNameField() const { return firstName_; }
  CraftedTextField* lastNameField() const { return lastName_; }
  CraftedTextField* phoneField() const { return phone_; }
  CraftedTextField* emailField() const { return email_; }
  PasswordInput* passwordInput() const { return password_; }
  PasswordInput* confirmInput() const { return confirm_; }
  CraftedButton* signUpButton() const { return signUp_; }
  AppDropdownBase* countrySelector() const { return countrySelector_; }
  TextView* dialCodeView() const { return dialCode_; }
  const CountryInfo& selectedCountry() const { return selected_; }
  void selectCountry(const CountryInfo& country);
  void submit();

 protected:
  void onAuthState(const AuthState& state) override;
  void onFirstFrame() override;

 private:
  // The input fields hold pointers to these controllers, and submit() reads the text from here
  // rather than from the widgets.
  TextController firstNameText_, lastNameText_, phoneText_, emailText_, passwordText_, confirmText_;
  std::vector<CountryInfo> countries_;
  // Its dialCode and code both go into the request, so change it through selectCountry(), which
  // also refreshes the view.
  CountryInfo selected_;
  CraftedTextField* firstName_ = nullptr;
  CraftedTextField* lastName_ = nullptr;
  CraftedTextField* phone_ = nullptr;
  CraftedTextField* email_ = nullptr;
  PasswordInput* password_ = nullptr;
  PasswordInput* confirm_ = nullptr;
  CraftedButton* signUp_ = nullptr;
  AppDropdownBase* countrySelector_ = nullptr;
  TextView* dialCode_ = nullptr;
};

}  // namespace tenvora
