/*
 * Passes settled session states on to the router; loading is not remembered, so success, loading,
 * the same success notifies once.
 */
#include "app/router/AuthRefreshListenable.h"

namespace tenvora {

AuthRefreshListenable::AuthRefreshListenable(std::shared_ptr<AuthBloc> bloc, std::function<void()> notify)
    : notify_(std::move(notify)) {
  if (bloc) subscription_ = bloc->listen([this](const AuthState& s) { onState(s); });
}

void AuthRefreshListenable::onState(const AuthState& state) {
  if (std::holds_alternative<AuthLoading>(state)) return;
  if (last_ && *last_ == state) return;
  // Stored before the call, so a state caused by notify_ is already compared with this one.
  last_ = state;
  if (notify_) notify_();
}

}  // namespace tenvora
