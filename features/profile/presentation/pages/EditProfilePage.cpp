/*
 * Builds a form for the signed-in user's names and phone number and saves it through a bloc. The
 * constructor fills the controllers from the stored user, lays out the fields and starts listening
 * last. submit() checks the fields and adds one update event. The resulting states come back
 * through onState(), which locks the form during a save and hands each state to
 * showProfileOutcome.
 */
#include "features/profile/presentation/pages/EditProfilePage.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/profile/presentation/pages/ProfileFeedback.h"
#include "features/profile/presentation/pages/ProfileValidators.h"

namespace tenvora {

EditProfilePage::EditProfilePage(ProfileFormDeps deps, std::function<void()> pop, bool pushed, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), pop_(std::move(pop)) {
  ensureAuthAssets();
  bloc_ = deps_.newUserBloc();
  // Without a signed-in user the page still opens, with blank fields; submit() looks the user up
  // again and sends nothing if there is none.
  if (const auto user = signedInUser(deps_)) {
    firstName_.setText(QString::fromStdString(user->firstName));
    lastName_.setText(QString::fromStdString(user->lastName));
    phone_.setText(QString::fromStdString(user->phone));
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new MainAppBar({.title = QStringLiteral("Edit Profile"), .isFirst = !pushed}));
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* form = new QWidget;
  auto* fields = new QVBoxLayout(form);
  fields->setContentsMargins(24, 24, 24, 24);
  fields->setSpacing(0);
  // The fields get the addresses of the page's own controllers, so the typed text lives in the
  // page and submit() reads it from there.
  firstNameField_ = new CraftedTextField(
      {.controller = &firstName_, .label = QStringLiteral("First Name"), .prefixIcon = icons::person(),
       .validator = validateFirstName});
  lastNameField_ = new CraftedTextField(
      {.controller = &lastName_, .label = QStringLiteral("Last Name"), .prefixIcon = icons::person(),
       .validator = validateLastName});
  // The number is edited whole, as stored, and checked with false; PersonalInfoForm, which splits
  // off the dial code, passes true.
  phoneField_ = new CraftedTextField({.controller = &phone_,
                                      .label = QStringLiteral("Phone Number"),
                                      .prefixIcon = icons::phone(),
                                      .keyboardType = Qt::ImhDialableCharactersOnly,
                                      .validator = [](const QString& t) { return validateProfilePhone(t, false); }});
  fields->addWidget(firstNameField_);
  fields->addSpacing(16);
  fields->addWidget(lastNameField_);
  fields->addSpacing(16);
  fields->addWidget(phoneField_);
  fields->addSpacing(32);
  save_ = new CraftedButton({.label = QStringLiteral("Save Changes"),
                             .onPressed = [this] { submit(); },
                             .icon = icons::verified(),
                             .iconColor = [] { return theme().onPrimary; },
                             .backgroundColor = [] { return theme().primary; },
                             .labelColor = [] { return theme().onPrimary; },
                             .fontSize = 15,
                             .height = 48,
                             .fullWidth = true,
                             .radius = 12});
  fields->addWidget(save_);
  fields->addStretch(1);
  scroll->setWidget(form);
  column->addWidget(scroll, 1);

  // onState() uses the fields and the button, so listening starts once they exist. The guarded
  // pointer turns a state that arrives after the page is gone into a no-op.
  QPointer<EditProfilePage> self(this);
  subscription_ = bloc_->listen([self](const UserProfileState& s) {
    if (self) self->onState(s);
  });
}

EditProfilePage::~EditProfilePage() {
  if (bloc_ && !bloc_->isClosed()) bloc_->close();
}

void EditProfilePage::submit() {
  // Ignores a press during a save; saving_ follows the bloc's states in onState().
  if (saving_) return;
  if (!validateFields({firstNameField_, lastNameField_, phoneField_})) return;
  // Starts from the current record and overwrites three members, so the rest stays as stored. This
  // matters for the country code, which profileUpdateBody sends too: left out here, it would be
  // written as null.
  auto user = signedInUser(deps_);
  if (!user) return;
  user->firstName = firstName_.text().trimmed().toStdString();
  user->lastName = lastName_.text().trimmed().toStdString();
  user->phone = phone_.text().trimmed().toStdString();
  bloc_->add(UpdateUserProfile{*user});
}

void EditProfilePage::onState(const UserProfileState& state) {
  // True for the updating state alone, so a success and a failure both unlock the form.
  saving_ = std::holds_alternative<UserProfileUpdating>(state);
  firstNameField_->setFieldEnabled(!saving_);
  lastNameField_->setFieldEnabled(!saving_);
  phoneField_->setFieldEnabled(!saving_);
  save_->setLoading(saving_);
  showProfileOutcome(this, state, pop_);
}

}  // namespace tenvora
