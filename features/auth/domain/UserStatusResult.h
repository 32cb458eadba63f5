#pragma once
#include <optional>
#include <string>

#include "features/auth/domain/UserModel.h"

namespace tenvora {

// Where an address stands on the backend ("check-user-status"). The status is kept as sent;
// callers normalise it.
struct UserStatusResult {
  std::string status;
  std::optional<UserModel> user;
  std::optional<std::string> message;
  bool operator==(const UserStatusResult&) const = default;
};

}  // namespace tenvora
