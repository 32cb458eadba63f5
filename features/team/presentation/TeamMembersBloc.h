/*
 * Declares the bloc behind the team list, the use cases it needs and the fixed texts of its
 * outcomes. Events enter through onEvent, which hands them to one private handler each, and the
 * handlers share the session and the action counter.
 */
#pragma once
#include <memory>

#include "core/foundation/Bloc.h"
#include "features/team/domain/TeamMemberUseCases.h"
#include "features/team/presentation/TeamMembersEvent.h"
#include "features/team/presentation/TeamMembersState.h"

namespace tenvora {

class UserSession;

inline constexpr const char* kInvitationSentMessage = "Invitation sent successfully!";
inline constexpr const char* kMemberRemovedMessage = "Team member removed successfully.";
inline constexpr const char* kNoCurrentUserMessage = "Could not identify the current user.";

// The bloc dereferences these pointers without a check, so a handler's pointer must be set before
// its event is added.
struct TeamMemberUseCases {
  std::shared_ptr<GetTeamMembersUseCase> get;
  std::shared_ptr<InviteTeamMemberUseCase> invite;
  std::shared_ptr<RemoveTeamMemberUseCase> remove;
};

// The landlord's team list. A successful invitation or removal reloads the list; a failed one
// leaves it as it was.
class TeamMembersBloc final : public Bloc<TeamMembersEvent, TeamMembersState> {
 public:
  TeamMembersBloc(TeamMemberUseCases useCases, std::shared_ptr<UserSession> session);

 protected:
  QCoro::Task<> onEvent(TeamMembersEvent event) override;

 private:
  QCoro::Task<> onLoad(TeamMembersEvent event);
  QCoro::Task<> onInvite(TeamMembersEvent event, InviteTeamMember e);
  QCoro::Task<> onRemove(TeamMembersEvent event, RemoveTeamMember e);

  TeamMemberUseCases useCases_;
  std::shared_ptr<UserSession> session_;
  // Raised before use, so the first outcome is number 1. Successes, failures and refused
  // invitations draw from the same count.
  std::uint64_t actions_ = 0;
};

}  // namespace tenvora
