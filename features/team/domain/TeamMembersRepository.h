#pragma once
#include <QCoroTask>

#include <string>
#include <vector>

#include "core/foundation/Result.h"
#include "features/auth/domain/UserModel.h"

namespace tenvora {

// The signed-in landlord's staff: list, invite, remove. Never throws: every error is a Failure.
class TeamMembersRepository {
 public:
  virtual ~TeamMembersRepository() = default;
  virtual QCoro::Task<Result<std::vector<UserModel>>> getTeamMembers() = 0;
  virtual QCoro::Task<VoidResult> inviteTeamMember(std::string email, std::string firstName, std::string lastName,
                                                   UserRole role) = 0;
  virtual QCoro::Task<VoidResult> removeTeamMember(std::string memberId) = 0;
};

}  // namespace tenvora
