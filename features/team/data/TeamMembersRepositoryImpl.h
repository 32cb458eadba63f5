#pragma once
#include <memory>

#include "features/team/data/TeamMembersRemoteDataSource.h"
#include "features/team/domain/TeamMembersRepository.h"

namespace tenvora {

// The team operations under the accounts guard: network errors get the operation's fixed text.
class TeamMembersRepositoryImpl final : public TeamMembersRepository {
 public:
  explicit TeamMembersRepositoryImpl(std::shared_ptr<TeamMembersRemoteDataSource> remote) : remote_(std::move(remote)) {}

  QCoro::Task<Result<std::vector<UserModel>>> getTeamMembers() override;
  QCoro::Task<VoidResult> inviteTeamMember(std::string email, std::string firstName, std::string lastName,
                                           UserRole role) override;
  QCoro::Task<VoidResult> removeTeamMember(std::string memberId) override;

 private:
  std::shared_ptr<TeamMembersRemoteDataSource> remote_;
};

}  // namespace tenvora
