/*
 * Passes a profile update to the remote data source, adds a prefix to the message of a failure and
 * returns the stored model as a UserEntity.
 */
#include "features/profile/data/UserProfileRepositoryImpl.h"

namespace tenvora {

QCoro::Task<Result<UserEntity>> UserProfileRepositoryImpl::updateUserProfile(UserEntity user) {
  auto stored = co_await remote_->updateUserProfile(UserModel(std::move(user)));
  if (!stored.ok()) co_return Failure::server("Failed to update profile: " + stored.failure().message);
  const UserEntity entity = stored.value();
  co_return entity;
}

}  // namespace tenvora
