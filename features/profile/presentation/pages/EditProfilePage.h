/*
 * Declares the profile form page with the controllers, field widgets and bloc it works with. The
 * controllers hold the typed text, the bloc carries out a save, and the subscription brings its
 * states back to onState().
 */
#pragma once
#include <QWidget>

#include <memory>

#include "core/foundation/Broadcast.h"
#include "core/ui/fields/TextController.h"
#include "features/profile/presentation/UserBloc.h"
#include "features/profile/presentation/pages/ProfileFormDeps.h"

namespace tenvora {

class CraftedButton;
class CraftedTextField;

// "/edit-profile": names and the phone as stored, under fixed English labels; the country stays.
class EditProfilePage : public QWidget {
  Q_OBJECT
 public:
  EditProfilePage(ProfileFormDeps deps, std::function<void()> pop, bool pushed, QWidget* parent = nullptr);
  ~EditProfilePage() override;

  // Sends nothing while a save is running, when a field fails its check or when nobody is signed
  // in.
  void submit();
  TextController& firstName() { return firstName_; }
  TextController& lastName() { return lastName_; }
  TextController& phone() { return phone_; }
  CraftedTextField* firstNameField() const { return firstNameField_; }
  CraftedTextField* lastNameField() const { return lastNameField_; }
  CraftedTextField* phoneField() const { return phoneField_; }
  CraftedButton* saveButton() const { return save_; }
  UserBloc& bloc() const { return *bloc_; }

 private:
  void onState(const UserProfileState& state);

  ProfileFormDeps deps_;
  // Handed to showProfileOutcome with each state; the page does not call it itself.
  std::function<void()> pop_;
  std::shared_ptr<UserBloc> bloc_;
  TextController firstName_, lastName_, phone_;
  CraftedTextField* firstNameField_ = nullptr;
  CraftedTextField* lastNameField_ = nullptr;
  CraftedTextField* phoneField_ = nullptr;
  CraftedButton* save_ = nullptr;
  // Whether the latest state seen was UserProfileUpdating.
  bool saving_ = false;
  Subscription subscription_;
};

}  // namespace tenvora
