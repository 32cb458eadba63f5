/*
 * Gives listing, inviting and removing team members one callable object each, which
 * TeamMembersBloc holds through TeamMemberUseCases. Each call moves its text arguments into the
 * shared repository and returns that repository's task, so failures arrive as they were made
 * there.
 */
#pragma once
#include <memory>

#include "features/team/domain/TeamMembersRepository.h"

namespace tenvora {

class GetTeamMembersUseCase {
 public:
  explicit GetTeamMembersUseCase(std::shared_ptr<TeamMembersRepository> repository) : r_(std::move(repository)) {}
  QCoro::Task<Result<std::vector<UserModel>>> operator()() { return r_->getTeamMembers(); }

 private:
  std::shared_ptr<TeamMembersRepository> r_;
};

class InviteTeamMemberUseCase {
 public:
  explicit InviteTeamMemberUseCase(std::shared_ptr<TeamMembersRepository> repository) : r_(std::move(repository)) {}
  // The three texts have the same type, so the compiler would not notice a changed order: e-mail,
  // first name, last name.
  QCoro::Task<VoidResult> operator()(std::string email, std::string firstName, std::string lastName, UserRole role) {
    return r_->inviteTeamMember(std::move(email), std::move(firstName), std::move(lastName), role);
  }

 private:
  std::shared_ptr<TeamMembersRepository> r_;
};

class RemoveTeamMemberUseCase {
 public:
  explicit RemoveTeamMemberUseCase(std::shared_ptr<TeamMembersRepository> repository) : r_(std::move(repository)) {}
  QCoro::Task<VoidResult> operator()(std::string memberId) { return r_->removeTeamMember(std::move(memberId)); }

 private:
  std::shared_ptr<TeamMembersRepository> r_;
};

}  // namespace tenvora
