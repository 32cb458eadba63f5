/*
 * Runs the loading, inviting and removing of team members and publishes each step as a state. A
 * load ends in the list or in TeamMembersError; an invitation or removal ends in a numbered
 * success or failure. After a success the handler adds LoadTeamMembers, so the new list comes from
 * the backend and is not patched here.
 */
#include "features/team/presentation/TeamMembersBloc.h"

#include "features/auth/domain/UserSession.h"

namespace tenvora {

TeamMembersBloc::TeamMembersBloc(TeamMemberUseCases useCases, std::shared_ptr<UserSession> session)
    : Bloc(TeamMembersInitial{}), useCases_(std::move(useCases)), session_(std::move(session)) {}

QCoro::Task<> TeamMembersBloc::onEvent(TeamMembersEvent event) {
  if (std::holds_alternative<LoadTeamMembers>(event)) co_await onLoad(event);
  else if (auto* i = std::get_if<InviteTeamMember>(&event)) co_await onInvite(event, *i);
  else if (auto* r = std::get_if<RemoveTeamMember>(&event)) co_await onRemove(event, *r);
}

QCoro::Task<> TeamMembersBloc::onLoad(TeamMembersEvent event) {
  emitFor(event, TeamMembersLoading{});
  auto result = co_await (*useCases_.get)();
  if (!result) {
    emitFor(event, TeamMembersError{result.failure().message});
    co_return;
  }
  emitFor(event, TeamMembersLoaded{std::move(result).value()});
}

QCoro::Task<> TeamMembersBloc::onInvite(TeamMembersEvent event, InviteTeamMember e) {
  // Without a signed-in user no request is made, but the refusal still counts as a numbered
  // outcome, so a waiting form learns of it.
  if (!session_ || !session_->user()) {
    emitFor(event, TeamActionFailure{kNoCurrentUserMessage, ++actions_});
    co_return;
  }
  auto result = co_await (*useCases_.invite)(e.email, e.firstName, e.lastName, UserRole::manager);
  if (!result) {
    emitFor(event, TeamActionFailure{result.failure().message, ++actions_});
    co_return;
  }
  emitFor(event, TeamActionSuccess{kInvitationSentMessage, ++actions_});
  // Added after the success state, so the message is published before the reload's
  // TeamMembersLoading.
  add(LoadTeamMembers{});
}

QCoro::Task<> TeamMembersBloc::onRemove(TeamMembersEvent event, RemoveTeamMember e) {
  // Published before the request, so listeners can mark the member while the removal runs.
  emitFor(event, TeamMemberRemoving{e.memberId});
  auto result = co_await (*useCases_.remove)(e.memberId);
  if (!result) {
    emitFor(event, TeamActionFailure{result.failure().message, ++actions_});
    co_return;
  }
  emitFor(event, TeamActionSuccess{kMemberRemovedMessage, ++actions_});
  add(LoadTeamMembers{});
}

}  // namespace tenvora
