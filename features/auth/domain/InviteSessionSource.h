#pragma once
#include <QCoroTask>

#include <string>

#include "core/foundation/Result.h"
#include "features/auth/domain/UserModel.h"

namespace tenvora {

// Takes over the invited account's backend session from the link's refresh token and answers
// that account's "users" record.
class InviteSessionSource {
 public:
  virtual ~InviteSessionSource() = default;
  virtual QCoro::Task<Result<UserModel>> takeInvitedSession(std::string refreshToken) = 0;
};

}  // namespace tenvora
