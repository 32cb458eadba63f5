#pragma once
#include <memory>
#include <string>
#include <variant>

#include "core/foundation/Bloc.h"
#include "core/foundation/Clock.h"
#include "core/foundation/EventBus.h"
#include "features/profile/domain/UserProfileRepository.h"

namespace tenvora {

struct UpdateUserProfile {
  UserEntity user;  // the whole record as it should be stored
  bool operator==(const UpdateUserProfile&) const = default;
};
using UserProfileEvent = std::variant<UpdateUserProfile>;

struct UserProfileInitial {
  bool operator==(const UserProfileInitial&) const = default;
};
struct UserProfileUpdating {
  bool operator==(const UserProfileUpdating&) const = default;
};
struct UserProfileUpdated {
  UserEntity user;  // as the backend stored it
  bool operator==(const UserProfileUpdated&) const = default;
};
struct UserProfileUpdateFailed {
  std::string message;
  bool operator==(const UserProfileUpdateFailed&) const = default;
};
using UserProfileState = std::variant<UserProfileInitial, UserProfileUpdating, UserProfileUpdated, UserProfileUpdateFailed>;

// The signed-in user's own profile update. After a success the stored record goes out as
// UserDataChangedEvent, from which the session side keeps it.
class UserBloc final : public Bloc<UserProfileEvent, UserProfileState> {
 public:
  UserBloc(std::shared_ptr<UpdateUserProfileUseCase> updateProfile, std::shared_ptr<EventBus> bus,
           std::shared_ptr<Clock> clock = systemClock())
      : Bloc(UserProfileInitial{}), updateProfile_(std::move(updateProfile)), bus_(std::move(bus)),
        clock_(std::move(clock)) {}

 protected:
  QCoro::Task<> onEvent(UserProfileEvent event) override;

 private:
  std::shared_ptr<UpdateUserProfileUseCase> updateProfile_;
  std::shared_ptr<EventBus> bus_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tenvora
