#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/Broadcast.h"
#include "features/auth/presentation/AuthBloc.h"

namespace tenvora {

// Tells the router to run its guard again when the session settles into a new state: every state
// of AuthBloc except AuthLoading that differs from the last one notified.
class AuthRefreshListenable {
 public:
  AuthRefreshListenable(std::shared_ptr<AuthBloc> bloc, std::function<void()> notify);

  // The rule, for each emitted state (public for tests).
  void onState(const AuthState& state);
  const std::optional<AuthState>& lastNotified() const { return last_; }

 private:
  std::function<void()> notify_;
  std::optional<AuthState> last_;
  Subscription subscription_;
};

}  // namespace tenvora
