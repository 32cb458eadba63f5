/*
 * Declares the repository that carries out profile updates through a remote data source, which it
 * takes at construction and shares ownership of for as long as it lives.
 */
#pragma once
#include <QCoroTask>

#include <memory>

#include "features/profile/data/UserProfileRemoteDataSource.h"
#include "features/profile/domain/UserProfileRepository.h"

namespace tenvora {

class UserProfileRepositoryImpl final : public UserProfileRepository {
 public:
  explicit UserProfileRepositoryImpl(std::shared_ptr<UserProfileRemoteDataSource> remote) : remote_(std::move(remote)) {}
  QCoro::Task<Result<UserEntity>> updateUserProfile(UserEntity user) override;

 private:
  std::shared_ptr<UserProfileRemoteDataSource> remote_;
};

}  // namespace tenvora
