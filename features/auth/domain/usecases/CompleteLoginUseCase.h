#pragma once
#include <QCoroTask>

#include <memory>

#include "core/foundation/Clock.h"
#include "core/foundation/EventBus.h"
#include "features/auth/domain/SessionHandover.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora {

// Starts a session in memory: sets UserSession.user, hands the offline queue over to the account
// and publishes UserLoggedInEvent.
class CompleteLoginUseCase {
 public:
  CompleteLoginUseCase(std::shared_ptr<UserSession> session, std::shared_ptr<EventBus> bus, std::shared_ptr<Clock> clock,
                       SessionHandover handover = {});
  QCoro::Task<VoidResult> operator()(UserModel user);  // failure: SessionSetupFailure

 private:
  std::shared_ptr<UserSession> session_;
  std::shared_ptr<EventBus> bus_;
  std::shared_ptr<Clock> clock_;
  SessionHandover handover_;
};

}  // namespace tenvora
