/*
 * Declares the repository that the rest of the app uses for login, current user, refresh and
 * logout. It holds no session state of its own and delegates to an AuthRemoteDataSource, answering
 * with Results where that source throws.
 */
#pragma once
#include <memory>

#include "features/auth/data/AuthRemoteDataSource.h"
#include "features/auth/domain/AuthRepository.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora {

class AuthRepositoryImpl final : public AuthRepository {
 public:
  AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote, std::shared_ptr<UserSession> session);

  QCoro::Task<Result<AuthSessionData>> login(std::string email, std::string password) override;
  QCoro::Task<Result<std::optional<UserModel>>> getCurrentUser() override;
  QCoro::Task<Result<AuthSessionData>> refreshSession() override;
  QCoro::Task<VoidResult> logout() override;

 private:
  std::shared_ptr<AuthRemoteDataSource> remote_;
  std::shared_ptr<UserSession> session_;  // read by the team operations that join later
};

}  // namespace tenvora
