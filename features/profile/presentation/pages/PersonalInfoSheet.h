/*
 * Declares a profile form and the sheet widget that holds it. The sheet keeps a pointer to the
 * form and a shared reference to the bloc, and the form keeps a shared reference of its own, so
 * the bloc lives until the last of them lets go. Input sits in text controllers and in the
 * selected country, and both can be reached from outside through accessors.
 */
#pragma once
#include <QWidget>

#include <memory>

#include "core/foundation/Broadcast.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/fields/TextController.h"
#include "features/profile/presentation/UserBloc.h"
#include "features/profile/presentation/pages/ProfileFormDeps.h"

class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class CraftedTextField;
class TextView;

// The personal-information form: names, country and the phone without its dial code.
class PersonalInfoForm : public QWidget {
  Q_OBJECT
 public:
  PersonalInfoForm(ProfileFormDeps deps, std::shared_ptr<UserBloc> bloc, QWidget* parent = nullptr);

  // The argument may be empty, yet selectedCountry() returns a reference to a plain value, so
  // callers can read a CountryInfo at any time.
  void selectCountry(std::optional<CountryInfo> country);
  void submit();

  const CountryInfo& selectedCountry() const { return selected_; }
  // The controllers are handed out by reference to members: a change made through them changes the
  // form, and they must not be used after the form is gone.
  TextController& firstName() { return firstName_; }
  TextController& lastName() { return lastName_; }
  TextController& phone() { return phone_; }
  CraftedTextField* firstNameField() const { return firstNameField_; }
  CraftedTextField* lastNameField() const { return lastNameField_; }
  CraftedTextField* phoneField() const { return phoneField_; }
  CraftedButton* saveButton() const { return save_; }
  QWidget* countryPicker() const { return picker_; }

 private:
  void onState(const UserProfileState& state);
  void rebuildPhoneField();
  void setSaving(bool saving);

  ProfileFormDeps deps_;
  std::shared_ptr<UserBloc> bloc_;
  std::vector<CountryInfo> countries_;
  CountryInfo selected_;
  std::optional<std::string> submittedCountry_;
  TextController firstName_, lastName_, phone_;
  CraftedTextField* firstNameField_ = nullptr;
  CraftedTextField* lastNameField_ = nullptr;
  CraftedTextField* phoneField_ = nullptr;
  QWidget* phoneSlot_ = nullptr;
  QWidget* picker_ = nullptr;
  CraftedButton* save_ = nullptr;
  bool saving_ = false;
  // Declared last so that it is destroyed first: members go in reverse order, so bloc_ and the
  // controllers still exist while the subscription ends.
  Subscription subscription_;
};

// The bottom-sheet content around the form; it owns the form's UserBloc and closes it with itself.
class PersonalInfoSheet : public QWidget {
  Q_OBJECT
 public:
  explicit PersonalInfoSheet(ProfileFormDeps deps, QWidget* parent = nullptr);
  ~PersonalInfoSheet() override;
  PersonalInfoForm* form() const { return form_; }
  UserBloc& bloc() const { return *bloc_; }

 private:
  std::shared_ptr<UserBloc> bloc_;
  PersonalInfoForm* form_ = nullptr;
};

// Opens PersonalInfoSheet in the shared bottom sheet over the context's window.
void showPersonalInfoSheet(QWidget* context, ProfileFormDeps deps);

}  // namespace tenvora
