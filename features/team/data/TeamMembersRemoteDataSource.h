#pragma once
#include <QCoroTask>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "features/auth/domain/UserModel.h"

namespace tenvora {

class BackendClient;
class AuthLocalDataSource;

// The three backend calls of the team list. Operations throw the errors of AuthErrors.h; the
// repository guards them.
class TeamMembersRemoteDataSource {
 public:
  virtual ~TeamMembersRemoteDataSource() = default;
  virtual QCoro::Task<std::vector<UserModel>> fetchTeamMembers() = 0;
  virtual QCoro::Task<> inviteUser(std::string email, std::string firstName, std::string lastName, UserRole role) = 0;
  virtual QCoro::Task<> removeTeamMember(std::string memberId) = 0;
};

// How long the team page waits for each answer: a connection that went silent fails as no connection then.
inline constexpr std::chrono::milliseconds kTeamRequestTimeout{10000};
// Registered in tests to wait less.
struct TeamRequestTimeout {
  std::chrono::milliseconds value = kTeamRequestTimeout;
};

class TeamMembersRemoteDataSourceImpl final : public TeamMembersRemoteDataSource {
 public:
  TeamMembersRemoteDataSourceImpl(std::shared_ptr<BackendClient> client, std::shared_ptr<AuthLocalDataSource> store,
                                  std::chrono::milliseconds timeout = kTeamRequestTimeout);

  // The "users" rows created by the signed-in user (its own id from the stored user record).
  QCoro::Task<std::vector<UserModel>> fetchTeamMembers() override;
  // "role" is always sent as "manager".
  QCoro::Task<> inviteUser(std::string email, std::string firstName, std::string lastName, UserRole role) override;
  QCoro::Task<> removeTeamMember(std::string memberId) override;

 private:
  QCoro::Task<std::optional<std::string>> signedInUserId();

  std::shared_ptr<BackendClient> client_;
  std::shared_ptr<AuthLocalDataSource> store_;
  std::chrono::milliseconds timeout_;
};

}  // namespace tenvora
