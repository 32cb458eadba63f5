#pragma once
#include <QWidget>

#include <memory>

#include "core/foundation/Broadcast.h"
#include "core/ui/fields/TextController.h"

namespace tenvora {

class CraftedButton;
class CraftedTextField;
class TeamMembersBloc;

// The invitation sheet's content: first and last name and e-mail, "Send Invite". The sheet closes on the
// first outcome of a team action; the page shows the message.
class InviteMemberForm : public QWidget {
  Q_OBJECT
 public:
  explicit InviteMemberForm(std::shared_ptr<TeamMembersBloc> bloc, QWidget* parent = nullptr);

  // Validates and sends; ignored while an invitation runs.
  void submit();
  bool isSending() const { return sending_; }
  CraftedTextField* firstNameField() const { return firstName_; }
  CraftedTextField* lastNameField() const { return lastName_; }
  CraftedTextField* emailField() const { return email_; }
  CraftedButton* sendButton() const { return send_; }

 private:
  std::shared_ptr<TeamMembersBloc> bloc_;
  TextController firstNameText_, lastNameText_, emailText_;
  CraftedTextField* firstName_ = nullptr;
  CraftedTextField* lastName_ = nullptr;
  CraftedTextField* email_ = nullptr;
  CraftedButton* send_ = nullptr;
  bool sending_ = false;
  Subscription states_;
};

}  // namespace tenvora
