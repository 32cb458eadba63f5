#pragma once
#include <memory>

#include "core/foundation/Clock.h"
#include "core/foundation/EventBus.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/SessionHandover.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora {

// Ends the session locally: clears the stored session, empties UserSession and, when somebody was
// signed in, publishes UserLoggedOutEvent once. The session ends in memory even when the store
// fails; that failure is then answered as a SessionSetupFailure.
class EndSessionUseCase {
 public:
  EndSessionUseCase(std::shared_ptr<AuthLocalDataSource> store, std::shared_ptr<UserSession> session,
                    std::shared_ptr<EventBus> bus, std::shared_ptr<Clock> clock, SessionHandover handover = {});
  QCoro::Task<VoidResult> operator()();

 private:
  std::shared_ptr<AuthLocalDataSource> store_;
  std::shared_ptr<UserSession> session_;
  std::shared_ptr<EventBus> bus_;
  std::shared_ptr<Clock> clock_;
  SessionHandover handover_;
};

}  // namespace tenvora
