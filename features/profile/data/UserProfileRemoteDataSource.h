#pragma once
#include <QCoroTask>

#include "core/foundation/Json.h"
#include "core/foundation/Result.h"
#include "features/auth/domain/UserModel.h"

namespace tenvora {

// The fields a user edits on their own profile. Role, blocked state and reason, created_by and the
// address are changed only by their own flows (invitations, the server, the e-mail change), so a
// profile update never carries them.
Json profileUpdateBody(const UserEntity& user);

class UserProfileRemoteDataSource {
 public:
  virtual ~UserProfileRemoteDataSource() = default;
  // The row as the backend stored it, or the backend's error text.
  virtual QCoro::Task<Result<UserModel>> updateUserProfile(UserModel user) = 0;
};

}  // namespace tenvora
