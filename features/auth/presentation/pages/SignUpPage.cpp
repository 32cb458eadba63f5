/*
 * Builds the sign-up form and turns what was typed into one SignUpRequested event. The constructor
 * wires text controllers, rules and buttons together; submit() checks the six fields and sends the
 * request, and onAuthState() handles the answers for as long as the page waits for
 * Waiting::signUp. The country in selected_ is shared by these steps: its dial code is shown
 * inside the phone field and put before the number on sending. A SignUpOtpSent answer opens the
 * verification page over this one, while a failure ends the wait with an error toast and leaves
 * the form filled.
 */
#include "features/auth/presentation/pages/SignUpPage.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/TitleTexts.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "features/auth/presentation/widgets/CountryFlag.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"
#include "features/auth/presentation/widgets/PasswordField.h"
#include "features/auth/presentation/widgets/TermsAgreementText.h"

namespace tenvora {
namespace {

// Looked up while the page is built, so that the dial code and the closed selector can show a
// country before the user picks one.
constexpr auto kPreselectedCountry = "ET";

// One row of the open country list. The name takes the width left beside the flag and is elided
// when it does not fit.
QWidget* countryRow(const CountryInfo& country) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(8);
  layout->addWidget(smallCountryFlag(QString::fromStdString(country.code)));
  auto* name = new TextView(QString::fromStdString(country.name), appFont(14, 500), [] { return theme().onSurface; });
  name->setElided(true);
  layout->addWidget(name, 1);
  return row;
}

// The closed selector shows the flag (the selector adds its arrow), no name.
QWidget* closedCountry(const CountryInfo& country) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(6, 0, 2, 0);
  layout->setSpacing(2);
  layout->addWidget(countryFlag(QString::fromStdString(country.code), 20, 28));
  return box;
}

}  // namespace

SignUpPage::SignUpPage(AuthPageContext context, QWidget* parent) : AuthPage(std::move(context), parent) {
  ensureControlAssets();
  // The constructor's parameter has been moved into the base and hides the method of the same
  // name, so the services are read through the qualified AuthPage::context().
  const AuthPageServices& services = AuthPage::context().services;
  // Either function may be unset, and calling an empty std::function throws. Without them the list
  // stays empty and selected_ stays a default CountryInfo.
  if (services.countries) countries_ = services.countries();
  if (services.countryByCode) selected_ = services.countryByCode(kPreselectedCountry);

  auto* title = new BoldTitleText({});
  title->setTextKey("createAnAccount");

  // requiredRule() only rejects an empty text and would accept one made of spaces; noWhitespace
  // keeps those from being typed.
  firstName_ = textInput({.controller = &firstNameText_, .hintKey = "enterFirstName", .icon = icons::person(),
                          .rule = requiredRule("Required"), .noWhitespace = true});
  lastName_ = textInput({.controller = &lastNameText_, .hintKey = "enterLastName", .icon = icons::person(),
                         .rule = requiredRule("Required"), .noWhitespace = true});
  auto* names = new QWidget;
  auto* namesRow = new QHBoxLayout(names);
  namesRow->setContentsMargins(0, 0, 0, 0);
  namesRow->setSpacing(8);
  namesRow->addWidget(captioned("firstName", firstName_), 1);
  namesRow->addWidget(captioned("lastName", lastName_), 1);

  auto* selector = new AppDropdown<CountryInfo>(
      {.items = countries_,
       .value = selected_,
       .onChanged =
           [this](const std::optional<CountryInfo>& country) {
             // An empty choice is ignored, so the last country stays selected and its dial code
             // stays on show.
             if (country) selectCountry(*country);
           },
       .itemBuilder = [](const std::optional<CountryInfo>& country, bool, std::function<void()>) -> QWidget* {
         return country ? countryRow(*country) : nullptr;
       },
       .selectedBuilder = [](const std::optional<CountryInfo>& country) -> QWidget* {
         return country ? closedCountry(*country) : nullptr;
       },
       .useSelectedBuilder = true,
       .look = {.autoWidth = true,
                .minWidth = 200,
                .maxWidth = 500,
                .borderRadius = CornerRadii::all(20),
                .buttonBorderRadius = CornerRadii::all(12),
                .borderColor = withOpacity(theme().primary, 0.3),
                .style = "search"}},
      this);
  // The same width as the caption column below, so the selector and its caption line up and the
  // phone field gets the rest of the row.
  selector->setFixedSize(78, 42);
  // Kept as the base type, so the header needs only a forward declaration. selectCountry() casts
  // it back without a check, so this object must remain an AppDropdown<CountryInfo>.
  countrySelector_ = selector;

  auto* phonePrefix = new QWidget;
  auto* prefixRow = new QHBoxLayout(phonePrefix);
  prefixRow->setContentsMargins(12, 0, 0, 0);
  prefixRow->setSpacing(8);
  prefixRow->addWidget(new IconView(icons::phone(), 20, [] { return theme().primary; }));
  // For display only: phoneText_ holds just the digits typed after it, and submit() joins the two.
  // selectCountry() keeps this text in step with selected_.
  dialCode_ = new TextView(QString::fromStdString(selected_.dialCode), appFont(14, 600),
                           [] { return withOpacity(theme().onSurface, 0.8); });
  prefixRow->addWidget(dialCode_);
  phone_ = textInput({.controller = &phoneText_,
                      .hintKey = "enterPhoneNumber",
                      .rule = digitsRule("Please enter your phone number", "Please enter a valid phone number"),
                      .keyboard = Qt::ImhDialableCharactersOnly,
                      .digitsOnly = true,
                      .prefix = phonePrefix});
  auto* phoneRowBox = new QWidget;
  auto* phoneRow = new QHBoxLayout(phoneRowBox);
  phoneRow->setContentsMargins(0, 0, 0, 0);
  phoneRow->setSpacing(8);
  auto* countryCaption = captioned("country", selector);
  countryCaption->setFixedWidth(78);
  // AlignTop keeps the selector column at the top of the row when the phone column is the taller
  // one.
  phoneRow->addWidget(countryCaption, 0, Qt::AlignTop);
  phoneRow->addWidget(captioned("phoneNumber", phone_), 1);

  email_ = textInput({.controller = &emailText_,
                      .hintKey = "enterEmail",
                      .icon = icons::mail(),
                      .rule = emailRule("Please enter your email", "Please enter a valid email"),
                      .keyboard = Qt::ImhEmailCharactersOnly,
                      .noWhitespace = true});
  password_ = new PasswordInput(&passwordText_, "enterPassword", minLengthRule(6, "enterPassword", "passwordMinLength"));
  // The rule gets the password's controller, not its text, so a check compares with the password
  // as it is at that moment, even if it was changed after the confirmation was typed.
  confirm_ = new PasswordInput(&confirmText_, "reEnterYourPassword",
                               confirmRule(&passwordText_, QString("pleaseConfirmYourPassword"), "passwordsDoNotMatch"));

  signUp_ = primaryButton("signUp", [this] { submit(); }, 36);
  setPrimaryAction(signUp_);

  auto* loginRow = new QWidget;
  auto* loginLayout = new QHBoxLayout(loginRow);
  loginLayout->setContentsMargins(0, 0, 0, 0);
  loginLayout->setSpacing(4);
  auto* question = new TextView({}, appFont(13, 500), [] { return withOpacity(theme().onSurface, 0.8); });
  question->setTextKey("alreadyHaveAnAccount");
  loginLayout->addStretch(1);
  loginLayout->addWidget(question);
  loginLayout->addWidget(new CompactTextButton(
      {.textKey = "login", .onPressed = [this] { nav().go("/login", {}); }, .fontSize = 13, .fontWeight = 700}));
  loginLayout->addStretch(1);
  // Both texts are pushed, which leaves this page and its input underneath; the login link above
  // uses go, which replaces the location.
  auto* terms = new TermsAgreementText(TermsAgreementText::kDefaultKey,
                                       {{"termsOfService", [this] { nav().push("/terms-service", {}); }},
                                        {"privacyPolicy", [this] { nav().push("/privacy-policy", {}); }}});

  // canPop is passed on as a function, because whether the page can be closed is settled only once
  // it is shown.
  auto* scaffold = new IllustratedFormScaffold(
      {.titleView = title,
       .subtitleKey = "signUpToContinue",
       .fields = {names, phoneRowBox, captioned("email", email_), captioned("password", password_),
                  captioned("confirmPassword", confirm_)},
       .actions = {signUp_, loginRow, terms},
       .sectionGap = 12,
       .fieldGap = 8,
       .showBack = AuthPage::context().canPop,
       .onBack = [this] { nav().pop(); }},
      this);
  setBody(scaffold);
  setInitialFocus(this, firstName_->lineEdit());
}

// The bloc is shared and may still hold the outcome of another page. The event bypasses send(), so
// waiting() stays none and onAuthState() ignores the states that follow from it.
void SignUpPage::onFirstFrame() { bloc().add(AuthStateResetRequested{}); }

// Used by the selector's callback and by outside callers alike. It updates the stored country, the
// dial code in the phone field and the selector together; changing only one would show a different
// country from the one that is sent.
void SignUpPage::selectCountry(const CountryInfo& country) {
  selected_ = country;
  dialCode_->setPlainText(QString::fromStdString(country.dialCode));
  static_cast<AppDropdown<CountryInfo>*>(countrySelector_)->setValue(country);
}

void SignUpPage::submit() {
  // Stops here while the bloc is loading, so a second press during a running request sends
  // nothing, and also when one of the six rules fails.
  if (!readyToSubmit({firstName_, lastName_, phone_, email_, password_->field(), confirm_->field()})) return;
  // With a dial code of "+251" and "912345678" typed, the number sent is "+251912345678". Names,
  // phone and e-mail are trimmed; the password goes exactly as typed, since spaces may belong to
  // it.
  send(SignUpRequested{trimmedText(firstNameText_.text()), trimmedText(lastNameText_.text()),
                       selected_.dialCode + trimmedText(phoneText_.text()), trimmedText(emailText_.text()),
                       passwordText_.text().toStdString(), selected_.code},
       Waiting::signUp);
}

void SignUpPage::onAuthState(const AuthState& state) {
  // Answers to other pages' requests arrive here too and are dropped. AuthLoading matches none of
  // the branches below, so the wait goes on through it.
  if (waiting() != Waiting::signUp) return;
  if (const auto* sent = std::get_if<SignUpOtpSent>(&state)) {
    // The wait ends before the move: this page stays alive under the verification page and must
    // not react to the states that one causes.
    stopWaiting();
    // The address is the one in the answer; the first name and the untrimmed password are read
    // from the form, which still holds them.
    QVariantMap extra{{"email", QString::fromStdString(sent->email)},
                      {"firstName", firstNameText_.text().trimmed()},
                      {"password", passwordText_.text()}};
    nav().push("/email-verification", extra);
  } else if (const auto* failure = std::get_if<SignUpFailure>(&state)) {
    // Ending the wait with the toast leaves the fields untouched, so the user can correct them and
    // submit again.
    settleWithError(failure->message);
  } else if (const auto* failure = std::get_if<EmailChangeFailure>(&state)) {
    settleWithError(failure->message);
  } else if (const auto* error = std::get_if<AuthError>(&state)) {
    // The sign-up went through but its answer carried no user.
    settleWithError(error->message);
  }
}

}  // namespace tenvora
