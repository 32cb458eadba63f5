#pragma once
#include "features/auth/domain/UserModel.h"

namespace tenvora {

// The value of a sign-in or a refresh.
struct AuthSessionData {
  UserModel user;
  bool operator==(const AuthSessionData&) const = default;
};

}  // namespace tenvora
