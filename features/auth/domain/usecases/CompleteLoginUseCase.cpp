/*
 * Puts the user into the session, awaits the sign-in hand-over and only then publishes the login
 * event, so the event follows a finished hand-over. A std::exception from one of these steps
 * becomes a session setup failure, and a throwing hand-over means that no event is published.
 */
#include "features/auth/domain/usecases/CompleteLoginUseCase.h"

#include "core/foundation/AppLog.h"
#include "features/auth/domain/AuthEvents.h"

namespace tenvora {

CompleteLoginUseCase::CompleteLoginUseCase(std::shared_ptr<UserSession> session, std::shared_ptr<EventBus> bus,
                                           std::shared_ptr<Clock> clock, SessionHandover handover)
    : session_(std::move(session)), bus_(std::move(bus)), clock_(std::move(clock)), handover_(std::move(handover)) {}

QCoro::Task<VoidResult> CompleteLoginUseCase::operator()(UserModel user) {
  try {
    // Copied before the user is moved away below, since the hand-over, the event and the log lines
    // still need the id.
    const std::string id = user.userId;
    session_->setUser(std::move(user));
    consoleLine("Updated in-memory UserSession with user: " + id);
    if (handover_.signedIn) co_await handover_.signedIn(id);
    bus_->publishNew<UserLoggedInEvent>(id, clock_->now());
    consoleLine("Published UserLoggedInEvent for user: " + id);
    co_return VoidResult{};
  } catch (const std::exception& e) {
    consoleLine(std::string("Failed to handle successful login: ") + e.what());
    co_return Failure::sessionSetup(std::string("Failed to complete login setup: ") + e.what());
  }
}

}  // namespace tenvora
