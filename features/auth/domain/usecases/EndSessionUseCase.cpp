/*
 * Clears the store, then the in-memory session, and then notifies the hand-over and the bus, in
 * that order, so both are told when the session is already empty. The store's result is set aside
 * and judged only after these steps.
 */
#include "features/auth/domain/usecases/EndSessionUseCase.h"

#include "core/foundation/AppLog.h"
#include "features/auth/domain/AuthEvents.h"

namespace tenvora {

EndSessionUseCase::EndSessionUseCase(std::shared_ptr<AuthLocalDataSource> store, std::shared_ptr<UserSession> session,
                                     std::shared_ptr<EventBus> bus, std::shared_ptr<Clock> clock,
                                     SessionHandover handover)
    : store_(std::move(store)),
      session_(std::move(session)),
      bus_(std::move(bus)),
      clock_(std::move(clock)),
      handover_(std::move(handover)) {}

QCoro::Task<VoidResult> EndSessionUseCase::operator()() {
  // Taken before the session is emptied, as the id is gone afterwards. A later call finds no user
  // and therefore notifies nobody.
  const std::optional<std::string> departing =
      session_->user() ? std::optional<std::string>(session_->user()->userId) : std::nullopt;
  const VoidResult cleared = co_await store_->clearSession();
  session_->setUser(std::nullopt);
  if (departing) {
    if (handover_.signedOut) handover_.signedOut(*departing);
    bus_->publishNew<UserLoggedOutEvent>(clock_->now());
  }
  if (!cleared.ok()) co_return Failure::sessionSetup("Failed to handle session timeout: " + cleared.failure().message);
  consoleLine("Session timeout handled - user logged out");
  co_return VoidResult{};
}

}  // namespace tenvora
