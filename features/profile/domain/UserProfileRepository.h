#pragma once
#include <QCoroTask>

#include <memory>

#include "core/foundation/Result.h"
#include "features/auth/domain/UserEntity.h"

namespace tenvora {

class UserProfileRepository {
 public:
  virtual ~UserProfileRepository() = default;
  // The stored user, or a ServerFailure "Failed to update profile: " and the cause.
  virtual QCoro::Task<Result<UserEntity>> updateUserProfile(UserEntity user) = 0;
};

class UpdateUserProfileUseCase {
 public:
  explicit UpdateUserProfileUseCase(std::shared_ptr<UserProfileRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<UserEntity>> operator()(UserEntity user) const {
    return repository_->updateUserProfile(std::move(user));
  }

 private:
  std::shared_ptr<UserProfileRepository> repository_;
};

}  // namespace tenvora
