/*
 * Takes an invitation link from arrival to an opened page. Text that parses as an invitation goes
 * straight to acceptance or, while the bloc is in AuthSuccess, waits in pending_ until
 * answerSignOut is called. A yes starts a logout and waits for it before acceptance; a no drops
 * the link. Acceptance ends either in InviteLinkAccepted and the create-password page, or in
 * refuse, which leads to the login page.
 */
#include "features/auth/presentation/InviteLinkHandler.h"

#include <QCoroTimer>

#include "core/foundation/AppLog.h"

namespace tenvora {

InviteLinkHandler::InviteLinkHandler(std::shared_ptr<AuthBloc> bloc, std::shared_ptr<InviteSessionSource> sessions,
                                     std::shared_ptr<IncomingLinkSource> links, Navigate go)
    : StateHolder(InviteLinkIdle{}),
      bloc_(std::move(bloc)),
      sessions_(std::move(sessions)),
      links_(std::move(links)),
      go_(std::move(go)) {}

void InviteLinkHandler::listenForInviteLinks() {
  if (!links_) return;
  // The listener holds only a weak pointer, so the subscription does not keep this object alive.
  // The handler must already be owned by a shared_ptr here; otherwise the pointer is empty and
  // later links are ignored.
  std::weak_ptr<StateHolder<InviteLinkState>> weak = weak_from_this();
  linkSubscription_ = links_->listen([weak](const std::string& link) {
    if (auto self = std::static_pointer_cast<InviteLinkHandler>(weak.lock())) self->handleInviteLink(link);
  });
  if (startLinkHandled_) return;
  startLinkHandled_ = true;
  if (auto link = links_->initialLink(); link && !link->empty()) handleInviteLink(*link);
}

QCoro::Task<> InviteLinkHandler::handleInviteLink(std::string text) {
  // This reference lives in the coroutine frame and keeps the object alive across the awaits
  // below, even if its owner lets go.
  auto keepAlive = weak_from_this().lock();
  const auto link = parseInviteLink(text);
  if (!link) co_return;  // not an invitation of this application: nothing changes
  if (std::holds_alternative<AuthSuccess>(bloc_->state())) {
    pending_ = link;
    emit(InviteLinkConfirmSignOut{});
    co_return;
  }
  co_await acceptInviteLink(*link);
}

QCoro::Task<> InviteLinkHandler::answerSignOut(bool signOut) {
  auto keepAlive = weak_from_this().lock();
  // Taking the link out clears pending_, so a second answer finds nothing and returns.
  auto link = std::exchange(pending_, std::nullopt);
  if (!link) co_return;
  if (!signOut) {
    emit(InviteLinkIdle{});
    co_return;
  }
  bloc_->add(LogoutRequested{false, std::nullopt});
  if (!co_await waitForSignOut()) {
    refuse("the sign-out did not finish");
    co_return;
  }
  co_await acceptInviteLink(*link);
}

// The logout ends the backend session; the invited one may be set only after it.
QCoro::Task<bool> InviteLinkHandler::waitForSignOut() {
  const auto deadline = std::chrono::steady_clock::now() + kSignOutWait;
  // Looks at the state about every 20 ms; both AuthUnauthenticated and AuthBlocked count as signed
  // out.
  while (std::chrono::steady_clock::now() < deadline) {
    const AuthState& s = bloc_->state();
    if (std::holds_alternative<AuthUnauthenticated>(s) || std::holds_alternative<AuthBlocked>(s)) co_return true;
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
  }
  co_return false;
}

QCoro::Task<> InviteLinkHandler::acceptInviteLink(InviteLink link) {
  auto keepAlive = weak_from_this().lock();
  // Both tokens must be present, though only the refresh token is passed on.
  if (!link.accessToken) {
    refuse("No access token found in invite link");
    co_return;
  }
  if (!link.refreshToken) {
    refuse("No refresh token found in invite link");
    co_return;
  }
  const auto user = co_await sessions_->takeInvitedSession(*link.refreshToken);
  if (!user.ok()) {
    refuse(user.failure().message);
    co_return;
  }
  emit(InviteLinkAccepted{user.value()});
  if (go_) go_("/create-password", user.value());
}

void InviteLinkHandler::refuse(const std::string& reason) {
  consoleLine("Invite link not accepted: " + reason);
  emit(InviteLinkRefused{});
  if (go_) go_("/login", std::nullopt);
}

}  // namespace tenvora
