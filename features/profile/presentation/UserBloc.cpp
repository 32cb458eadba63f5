/*
 * Handles a profile update: reports that it is running, awaits the use case, then reports the
 * failure or the stored user. Only a success goes on to the event bus.
 */
#include "features/profile/presentation/UserBloc.h"

#include "features/auth/domain/AuthEvents.h"

namespace tenvora {

QCoro::Task<> UserBloc::onEvent(UserProfileEvent event) {
  // The variant has a single alternative, so this needs no check; a second event type would need a
  // dispatch here.
  const auto& update = std::get<UpdateUserProfile>(event);
  emitFor(event, UserProfileUpdating{});
  const auto result = co_await (*updateProfile_)(update.user);
  if (!result.ok()) {
    emitFor(event, UserProfileUpdateFailed{result.failure().message});
    co_return;
  }
  const UserEntity stored = result.value();
  emitFor(event, UserProfileUpdated{stored});
  bus_->publishNew<UserDataChangedEvent>(stored, clock_->now());
  consoleLine("UserBloc: Published UserDataChangedEvent for user " + stored.userId);
}

}  // namespace tenvora
