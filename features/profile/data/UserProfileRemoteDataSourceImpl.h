#pragma once
#include <memory>

#include "features/profile/data/UserProfileRemoteDataSource.h"

namespace tenvora {

class BackendClient;

// Updates the "users" row of the user and reads back the row the backend stored.
class UserProfileRemoteDataSourceImpl final : public UserProfileRemoteDataSource {
 public:
  explicit UserProfileRemoteDataSourceImpl(std::shared_ptr<BackendClient> backend) : backend_(std::move(backend)) {}
  QCoro::Task<Result<UserModel>> updateUserProfile(UserModel user) override;

 private:
  std::shared_ptr<BackendClient> backend_;
};

}  // namespace tenvora
