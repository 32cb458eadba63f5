#pragma once
#include <QCoroTask>

#include <optional>
#include <string>

#include "core/foundation/Result.h"
#include "features/auth/domain/AuthSessionData.h"

namespace tenvora {

// Accounts and sessions against the backend. Never throws: every error is a Failure.
class AuthRepository {
 public:
  virtual ~AuthRepository() = default;
  virtual QCoro::Task<Result<AuthSessionData>> login(std::string email, std::string password) = 0;
  virtual QCoro::Task<Result<std::optional<UserModel>>> getCurrentUser() = 0;
  virtual QCoro::Task<Result<AuthSessionData>> refreshSession() = 0;
  // An unreachable backend counts as success: the local session is cleared all the same.
  virtual QCoro::Task<VoidResult> logout() = 0;
};

}  // namespace tenvora
