/*
 * Wraps the remote team calls so that callers receive a Result: each method starts the remote
 * call, gives its task to guardAuth with the matching AuthOperation and returns the outcome.
 */
#include "features/team/data/TeamMembersRepositoryImpl.h"

#include "features/auth/data/AuthGuard.h"

namespace tenvora {

QCoro::Task<Result<std::vector<UserModel>>> TeamMembersRepositoryImpl::getTeamMembers() {
  // The remote task goes in without being awaited; awaited here, its exceptions would leave this
  // coroutine before guardAuth could catch them.
  co_return co_await guardAuth(AuthOperation::fetchTeamMembers, remote_->fetchTeamMembers());
}

QCoro::Task<VoidResult> TeamMembersRepositoryImpl::inviteTeamMember(std::string email, std::string firstName,
                                                                    std::string lastName, UserRole role) {
  co_return co_await guardAuth(AuthOperation::inviteUser,
                               remote_->inviteUser(std::move(email), std::move(firstName), std::move(lastName), role));
}

QCoro::Task<VoidResult> TeamMembersRepositoryImpl::removeTeamMember(std::string memberId) {
  co_return co_await guardAuth(AuthOperation::removeTeamMember, remote_->removeTeamMember(std::move(memberId)));
}

}  // namespace tenvora
