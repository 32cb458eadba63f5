/*
 * Builds the bottom sheet where the signed-in user edits names, country and phone number.
 * PersonalInfoSheet gets the bloc and closes it, while PersonalInfoForm shares it and holds the
 * fields. The phone is split on the way in and joined on the way out: the dial code of selected_
 * is shown as a prefix and only the rest can be edited. submit() notes in submittedCountry_
 * whether the country changes and adds one update event. onState() locks the text fields during
 * the save, passes a changed country to the settings after a success and reports the outcome.
 */
#include "features/profile/presentation/pages/PersonalInfoSheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/calendar/format/BottomPadding.h"
#include "core/foundation/AppLog.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/cards/IconHeaderPanel.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/CountryFlag.h"
#include "features/profile/presentation/pages/ProfileFeedback.h"
#include "features/profile/presentation/pages/ProfileValidators.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/pages/SettingsControls.h"

namespace tenvora {
namespace {
constexpr int kNarrowBottomPadding = 68;

// Draws the closed picker: the flag and name of the chosen country, or a prompt when there is
// none. The box is returned without a parent, so the caller has to place it.
QWidget* closedCountryView(const std::optional<CountryInfo>& country) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(10, 0, 4, 0);
  row->setSpacing(8);
  if (country) {
    row->addWidget(countryFlag(QString::fromStdString(country->code), 20, 28));
    auto* name = new TextView(QString::fromStdString(country->name.empty() ? "N/A" : country->name),
                              appFont(14, 500), [] { return theme().onSurface; });
    // Eliding and the stretch of 1 go together: the name takes the width left beside the flag and
    // is cut if it is longer.
    name->setElided(true);
    row->addWidget(name, 1);
  } else {
    row->addWidget(new IconView(icons::home(), 18, [] { return withOpacity(theme().onSurface, 0.6); }));
    row->addWidget(new TextView(QStringLiteral("Select your country"), appFont(14),
                                [] { return withOpacity(theme().onSurface, 0.6); }), 1);
  }
  return box;
}

}  // namespace

PersonalInfoForm::PersonalInfoForm(ProfileFormDeps deps, std::shared_ptr<UserBloc> bloc, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), bloc_(std::move(bloc)) {
  ensureAuthAssets();
  countries_ = deps_.countries->allCountries();
  // The choice when nobody is signed in. A signed-in user's own code replaces it below, with "ET"
  // again used for an unset or empty one.
  selected_ = deps_.countries->countryByCode("ET");
  if (const auto user = signedInUser(deps_)) {
    firstName_.setText(QString::fromStdString(user->firstName));
    lastName_.setText(QString::fromStdString(user->lastName));
    const std::string code = user->countryCode.value_or("");
    selected_ = deps_.countries->countryByCode(code.empty() ? "ET" : code);
    std::string phone = user->phone;
    // The dial code is cut off only when the stored phone begins with it: with a dial code of
    // "+251", "+251911" becomes "911". An empty dial code skips the cut.
    if (!phone.empty() && !selected_.dialCode.empty() && phone.rfind(selected_.dialCode, 0) == 0)
      phone = phone.substr(selected_.dialCode.size());
    phone_.setText(QString::fromStdString(phone));
  }

  auto fieldFor = [this](TextController* c, const QString& hintKey, CraftedTextField::Validator v) {
    return new CraftedTextField({.controller = c, .hint = UiString(hintKey), .validator = std::move(v)});
  };
  firstNameField_ = fieldFor(&firstName_, "enterFirstName", validateFirstName);
  lastNameField_ = fieldFor(&lastName_, "enterLastName", validateLastName);

  auto* picker = new AppDropdown<CountryInfo>(
      {.items = countries_,
       .value = selected_,
       .onChanged = [this](const std::optional<CountryInfo>& c) { selectCountry(c); },
       .itemBuilder = [this](const std::optional<CountryInfo>& c, bool, std::function<void()>) -> QWidget* {
         // Compares with selected_ when the row is built, so the result follows the latest pick
         // and not the country chosen at construction.
         return c ? countryEntryRow(*c, c->code == selected_.code) : nullptr;
       },
       .selectedBuilder = closedCountryView,
       .useSelectedBuilder = true,
       .look = {.autoWidth = true, .minWidth = 200, .maxWidth = 500, .style = "search"}});
  picker->setFixedHeight(45);
  picker_ = picker;

  // A lasting slot for the phone field: rebuildPhoneField() swaps the field inside it, and the
  // card around it stays as it is.
  phoneSlot_ = new QWidget;
  auto* phoneLayout = new QVBoxLayout(phoneSlot_);
  phoneLayout->setContentsMargins(0, 0, 0, 0);
  // Needs the slot's layout and the final selected_, so it comes after both.
  rebuildPhoneField();

  save_ = new CraftedButton({.label = UiString("saveChanges"),
                             .onPressed = [this] { submit(); },
                             .backgroundColor = [] { return theme().primary; },
                             .labelColor = [] { return theme().onPrimary; },
                             .height = 36,
                             .fullWidth = true,
                             .radius = 12});

  auto* card = new SectionCard({.title = UiString("editProfile"),
                                .icon = icons::person(),
                                .body = {new CaptionedField(translate("firstName"), firstNameField_),
                                         new CaptionedField(translate("lastName"), lastNameField_),
                                         new CaptionedField(QStringLiteral("Country"), picker_),
                                         new CaptionedField(translate("phoneNumber"), phoneSlot_), save_},
                                .bodyPadding = {16, 8, 16, 16}});
  auto* panel = new IconHeaderPanel({.icon = icons::person(),
                                     .children = {card},
                                     .bottomPadding = int(bottomBarPadding(window() ? window()->width() : 0, 0,
                                                                           kNarrowBottomPadding))});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(panel);

  // Listening starts last because onState() uses the fields and the button built above. The
  // guarded pointer drops a state that arrives once the form is gone.
  QPointer<PersonalInfoForm> self(this);
  subscription_ = bloc_->listen([self](const UserProfileState& s) {
    if (self) self->onState(s);
  });
}

void PersonalInfoForm::rebuildPhoneField() {
  // The first call finds no field. Later calls take the old one out of the layout at once but
  // leave its deletion to the event loop, so a handler of that field that is still running can
  // finish.
  if (phoneField_) {
    phoneSlot_->layout()->removeWidget(phoneField_);
    phoneField_->deleteLater();
  }
  auto* prefix = new QWidget;
  auto* row = new QHBoxLayout(prefix);
  row->setContentsMargins(12, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new IconView(icons::phone(), 18, [] { return theme().primary; }));
  row->addWidget(new TextView(QString::fromStdString(selected_.dialCode), appFont(14, 600),
                              [] { return theme().onSurface; }));
  // The typed number survives the swap because it lives in phone_, which the new field shares. A
  // field built during a save starts locked, through saving_. The pattern takes digits and
  // whitespace only, so "91 1" passes and "+91" does not.
  phoneField_ = new CraftedTextField(
      {.controller = &phone_,
       .hint = UiString("enterPhoneNumber"),
       .prefix = prefix,
       .enabled = !saving_,
       .keyboardType = Qt::ImhDialableCharactersOnly,
       .inputFormatter = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9\\s]*"))),
       .validator = [](const QString& t) { return validateProfilePhone(t, true); }});
  phoneSlot_->layout()->addWidget(phoneField_);
}

void PersonalInfoForm::selectCountry(std::optional<CountryInfo> country) {
  // An empty choice keeps the current country.
  if (!country) return;
  selected_ = *country;
  // The prefix gets the dial code as fixed text when it is built, so a new country needs a new
  // field.
  rebuildPhoneField();
  // The settings follow only after a successful save (onState), not on a mere pick.
}

void PersonalInfoForm::submit() {
  if (saving_) return;
  if (!validateFields({firstNameField_, lastNameField_, phoneField_})) return;
  // The field checks above don't cover the country, so an empty code is stopped here before it can
  // be stored.
  if (selected_.code.empty()) {
    showToast(this, QStringLiteral("Please select a country"), {.isError = true});
    return;
  }
  auto user = signedInUser(deps_);
  if (!user) return;
  // Set only when the choice differs from the stored country: stored "ET" and chosen "KE" give
  // "KE", while "ET" twice gives nullopt. An unset stored code counts as empty, so a first choice
  // is a change. It has to be worked out before user->countryCode is overwritten below.
  submittedCountry_ = user->countryCode.value_or("") == selected_.code ? std::nullopt : std::optional(selected_.code);
  user->firstName = firstName_.text().trimmed().toStdString();
  user->lastName = lastName_.text().trimmed().toStdString();
  // Joins what the constructor split: "+251" and "911" give "+251911". trimmed() drops outer
  // whitespace only, so spaces between digits are stored.
  user->phone = selected_.dialCode + phone_.text().trimmed().toStdString();
  user->countryCode = selected_.code;
  bloc_->add(UpdateUserProfile{*user});
}

void PersonalInfoForm::setSaving(bool saving) {
  saving_ = saving;
  firstNameField_->setFieldEnabled(!saving);
  lastNameField_->setFieldEnabled(!saving);
  phoneField_->setFieldEnabled(!saving);
  save_->setLoading(saving);
}

void PersonalInfoForm::onState(const UserProfileState& state) {
  setSaving(std::holds_alternative<UserProfileUpdating>(state));
  // A failure leaves submittedCountry_ set, which does no harm to a retry, since submit() works it
  // out again.
  if (std::holds_alternative<UserProfileUpdated>(state) && submittedCountry_) {
    // The getter may be empty or may return null; either way the profile stays saved and only a
    // console line is written.
    if (auto settings = deps_.settings ? deps_.settings() : nullptr) {
      // An empty getter counts as no recorded amounts, so keepBase is then false.
      const bool keepBase = deps_.hasRecordedAmounts && deps_.hasRecordedAmounts();
      // Sends the code noted at submit and not selected_, which a later pick may have changed.
      settings->add(ChangeCountry{*submittedCountry_, keepBase});
    } else {
      consoleLine("SettingsBloc not available in profile edit context: no settings holder");
    }
    // Cleared so that a later success does not send the same country again.
    submittedCountry_.reset();
  }
  // The callback closes the route only while the form still exists.
  QPointer<PersonalInfoForm> self(this);
  showProfileOutcome(this, state, [self] {
    if (self) closeTopRoute(self);
  });
}

PersonalInfoSheet::PersonalInfoSheet(ProfileFormDeps deps, QWidget* parent) : QWidget(parent) {
  // Has to come before the next line, which moves deps into the form.
  bloc_ = deps.newUserBloc();
  form_ = new PersonalInfoForm(std::move(deps), bloc_, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(form_);
}

PersonalInfoSheet::~PersonalInfoSheet() {
  // The form only shares the bloc, so closing it is left to the sheet; a bloc that is already
  // closed is skipped.
  if (bloc_ && !bloc_->isClosed()) bloc_->close();
}

// The return value is dropped on purpose: the outcome of a save travels through the bloc's states.
void showPersonalInfoSheet(QWidget* context, ProfileFormDeps deps) {
  (void)showAppBottomSheet(new PersonalInfoSheet(std::move(deps)), context);
}

}  // namespace tenvora
