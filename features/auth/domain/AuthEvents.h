#pragma once
#include <string>

#include "core/foundation/AppEvent.h"
#include "features/auth/domain/UserEntity.h"

namespace tenvora {

// Account events on the EventBus. The time is the moment of publishing, from the injected clock.

struct UserLoggedInEvent final : AppEvent {
  UserLoggedInEvent(std::string userId_, DateTime at) : userId(std::move(userId_)) { time = at; }
  std::string userId;
  bool isNewLogin = true;  // always true; kept for receivers that expect the flag
};

struct UserLoggedOutEvent final : AppEvent {
  explicit UserLoggedOutEvent(DateTime at) { time = at; }
};

struct UserDataChangedEvent final : AppEvent {
  UserDataChangedEvent(UserEntity user_, DateTime at) : user(std::move(user_)) { time = at; }
  UserEntity user;
};

struct SessionRefreshedEvent final : AppEvent {
  explicit SessionRefreshedEvent(DateTime at) { time = at; }
};

}  // namespace tenvora
