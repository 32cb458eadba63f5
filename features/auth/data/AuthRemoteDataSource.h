#pragma once
#include <QCoroTask>

#include <optional>
#include <string>

#include "features/auth/domain/AuthSessionData.h"

namespace tenvora {

// The session's road to the backend. Operations throw (AuthErrors.h); AuthRepositoryImpl guards them.
class AuthRemoteDataSource {
 public:
  virtual ~AuthRemoteDataSource() = default;
  virtual QCoro::Task<AuthSessionData> signIn(std::string email, std::string password) = 0;
  virtual QCoro::Task<AuthSessionData> refreshSession() = 0;
  virtual QCoro::Task<> signOut() = 0;
  virtual QCoro::Task<std::optional<UserModel>> currentUser() = 0;
};

}  // namespace tenvora
