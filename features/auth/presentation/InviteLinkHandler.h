#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/foundation/Bloc.h"
#include "features/auth/domain/IncomingLinkSource.h"
#include "features/auth/domain/InviteLink.h"
#include "features/auth/domain/InviteSessionSource.h"
#include "features/auth/presentation/AuthBloc.h"

namespace tenvora {

struct InviteLinkIdle {
  bool operator==(const InviteLinkIdle&) const = default;
};
// An invitation arrived while someone is signed in: the screen asks whether to sign out and
// answers with answerSignOut.
struct InviteLinkConfirmSignOut {
  bool operator==(const InviteLinkConfirmSignOut&) const = default;
};
// The invited session is taken; the create-password page opens with this record.
struct InviteLinkAccepted {
  UserModel user;
  bool operator==(const InviteLinkAccepted&) const = default;
};
// The invitation could not be taken; the login page opens.
struct InviteLinkRefused {
  bool operator==(const InviteLinkRefused&) const = default;
};
using InviteLinkState = std::variant<InviteLinkIdle, InviteLinkConfirmSignOut, InviteLinkAccepted, InviteLinkRefused>;

// Receives invitation links, signs out whoever is signed in (after asking), takes over the invited
// account's backend session and opens the create-password page with that account's record.
class InviteLinkHandler final : public StateHolder<InviteLinkState> {
 public:
  // The router's "go": a location and, for "/create-password", the user record.
  using Navigate = std::function<void(const std::string& location, const std::optional<UserModel>& user)>;
  // Longest wait for the sign-out before the invited session is set.
  static constexpr std::chrono::seconds kSignOutWait{10};

  InviteLinkHandler(std::shared_ptr<AuthBloc> bloc, std::shared_ptr<InviteSessionSource> sessions,
                    std::shared_ptr<IncomingLinkSource> links, Navigate go);

  // Handles every incoming link and the one that started the application (once).
  void listenForInviteLinks();
  QCoro::Task<> handleInviteLink(std::string link);
  // The screen's answer to InviteLinkConfirmSignOut.
  QCoro::Task<> answerSignOut(bool signOut);
  QCoro::Task<> acceptInviteLink(InviteLink link);

 private:
  QCoro::Task<bool> waitForSignOut();
  void refuse(const std::string& reason);

  std::shared_ptr<AuthBloc> bloc_;
  std::shared_ptr<InviteSessionSource> sessions_;
  std::shared_ptr<IncomingLinkSource> links_;
  Navigate go_;
  Subscription linkSubscription_;
  std::optional<InviteLink> pending_;  // waiting for the answer to the sign-out question
  bool startLinkHandled_ = false;
};

}  // namespace tenvora
