/*
 * Builds the invitation form and carries it from input to outcome. The fields write into the
 * form's text controllers, which submit() reads once the validators accept them. It then adds an
 * InviteTeamMember event to the bloc, and the listener set up in the constructor waits for a
 * success or failure to end the loading state and close the sheet. The flag sending_ links the two
 * halves: it blocks a second submission and tells the listener whether an outcome is awaited.
 */
#include "features/team/presentation/pages/InviteMemberForm.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/team/presentation/TeamMembersBloc.h"
#include "core/ui/text/UiString.h"

namespace tenvora {
namespace {

// A validator returns the error text, or nullopt when the input is fine. Spaces alone count as
// empty, which matches the trimming in submit().
std::optional<QString> notEmpty(const QString& text) {
  if (text.trimmed().isEmpty()) return uiText("cannotBeEmpty");
  return std::nullopt;
}

// The server judges the address; here only that it holds an "@".
std::optional<QString> hasAtSign(const QString& text) {
  if (text.isEmpty() || !text.contains('@')) return uiText("enterValidEmail");
  return std::nullopt;
}

}  // namespace

InviteMemberForm::InviteMemberForm(std::shared_ptr<TeamMembersBloc> bloc, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)) {
  firstName_ = new CraftedTextField({.controller = &firstNameText_, .hint = UiString("enterFirstName"),
                                     .prefixIcon = icons::account(), .validator = notEmpty});
  lastName_ = new CraftedTextField({.controller = &lastNameText_, .hint = UiString("enterLastName"),
                                    .prefixIcon = icons::account(), .validator = notEmpty});
  email_ = new CraftedTextField({.controller = &emailText_, .hint = UiString("enterEmailAddress"),
                                 .prefixIcon = icons::email(), .keyboardType = Qt::ImhEmailCharactersOnly,
                                 .validator = hasAtSign});
  auto* body = new QWidget;
  auto* fields = new QVBoxLayout(body);
  fields->setContentsMargins(12, 12, 12, 4);
  fields->setSpacing(8);
  fields->addWidget(new CaptionedField(uiText("firstName"), firstName_));
  fields->addWidget(new CaptionedField(uiText("lastName"), lastName_));
  fields->addWidget(new CaptionedField(uiText("emailAddress"), email_));
  send_ = new CraftedButton({.label = UiString("sendInvite"), .onPressed = [this] { submit(); }, .icon = icons::send(),
                             .iconColor = [] { return theme().onPrimary; },
                             .backgroundColor = [] { return theme().primary; },
                             .labelColor = [] { return theme().onPrimary; }, .height = 36, .fullWidth = true});
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(8, 0, 8, 8);
  l->setSpacing(8);
  l->addWidget(new SectionCard({.body = {body}}));
  l->addWidget(send_);
  setDefaultAction(this, send_);

  if (bloc_) {
    // Becomes null once the form is destroyed, so a state delivered later is ignored instead of
    // reaching a dead widget.
    QPointer<InviteMemberForm> self(this);
    states_ = bloc_->listen([self](const TeamMembersState& s) {
      // Outcomes published while this form has sent nothing, such as that of a removal, must not
      // close it.
      if (!self || !self->sending_) return;
      if (!std::holds_alternative<TeamActionSuccess>(s) && !std::holds_alternative<TeamActionFailure>(s)) return;
      // The form is reset first and the route closed last, so no member is touched after closing
      // has begun.
      self->sending_ = false;
      self->send_->setLoading(false);
      closeTopRoute(self);
    });
  }
}

void InviteMemberForm::submit() {
  // Covers direct calls too, not just presses of the button.
  if (sending_) return;
  // Validation comes first, so the fields are checked even when there is no bloc to send to.
  if (!validateFields({firstName_, lastName_, email_}) || !bloc_) return;
  // Set before the event is added: the listener drops outcomes while this is false, and the button
  // would keep loading.
  sending_ = true;
  send_->setLoading(true);
  bloc_->add(InviteTeamMember{emailText_.text().trimmed().toStdString(), firstNameText_.text().trimmed().toStdString(),
                              lastNameText_.text().trimmed().toStdString(), UserRole::manager});
}

}  // namespace tenvora
