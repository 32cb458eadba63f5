#pragma once
#include <string>

#include "core/foundation/Broadcast.h"
#include "features/auth/domain/UserModel.h"

namespace tenvora {

// Watches the signed-in user's own "users" row and delivers every update as a UserModel, so a block
// set by an administrator reaches a running session at once.
class UserRealtimeListener {
 public:
  virtual ~UserRealtimeListener() = default;
  // Stops any earlier watch and starts one for the user; the rows arrive on the returned channel,
  // which lives until the next start or stop.
  virtual Broadcast<UserModel>& start(const std::string& userId) = 0;
  virtual void stop() = 0;
};

}  // namespace tenvora
