#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "features/auth/domain/UserModel.h"
#include "features/team/presentation/TeamMembersState.h"

class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class MemberCard;
class TeamMembersBloc;

// The landlord's team: the member list with removal after a confirmation, the invitation sheet behind the
// "+" button, and each member's permissions page on a tap.
class TeamManagementPage : public QWidget {
  Q_OBJECT
 public:
  TeamManagementPage(std::shared_ptr<TeamMembersBloc> bloc, std::function<void(QWidget*, const UserModel&)> openMember,
                     QWidget* parent = nullptr);

  // Opens the invitation sheet (the "+" button).
  void openInviteSheet();
  // Asks for confirmation, then removes the member.
  void confirmRemoval(const UserModel& member);

  const std::vector<MemberCard*>& memberCards() const { return cards_; }
  QWidget* body() const { return body_; }
  CraftedButton* addButton() const { return add_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void onState(const TeamMembersState& state);
  void showBody(QWidget* body);
  QWidget* loadingView();
  QWidget* errorView(const std::string& message);
  QWidget* emptyView();
  QWidget* listView(const std::vector<UserModel>& members);

  std::shared_ptr<TeamMembersBloc> bloc_;
  std::function<void(QWidget*, const UserModel&)> openMember_;
  QVBoxLayout* bodySlot_ = nullptr;
  QWidget* body_ = nullptr;
  CraftedButton* add_ = nullptr;
  std::vector<MemberCard*> cards_;
  Subscription states_;
};

}  // namespace tenvora
