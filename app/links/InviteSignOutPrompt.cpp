/*
 * Reacts to the invitation handler's request for a sign-out confirmation by opening a dialog and
 * passing the yes or no back. A shared flag, set while the question is open, keeps a second dialog
 * from appearing. It is shared rather than a plain member because the question can outlast the
 * prompt.
 */
#include "app/links/InviteSignOutPrompt.h"

#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"

namespace tenvora {

InviteSignOutPrompt::InviteSignOutPrompt(std::shared_ptr<InviteLinkHandler> handler, std::shared_ptr<AuthBloc> bloc,
                                         QWidget* host)
    : handler_(std::move(handler)), bloc_(std::move(bloc)), host_(host) {
  states_ = handler_->listen([this](const InviteLinkState& state) {
    // A further request that arrives while the question is open is ignored.
    if (!std::holds_alternative<InviteLinkConfirmSignOut>(state) || *asking_) return;
    std::string email;
    // The address stays empty unless the auth state is a signed-in one with an email;
    // questionFor() then writes "another account".
    if (const auto* signedIn = std::get_if<AuthSuccess>(&bloc_->state())) email = signedIn->user.email.value_or("");
    // Not awaited: the coroutine sets the flag before its first suspension, so the flag already
    // holds when this listener returns.
    ask(handler_, email, host_, asking_);
  });
}

QString InviteSignOutPrompt::questionFor(const std::string& accountEmail) {
  return QStringLiteral("An invitation link was opened while %1 is signed in. Sign out to accept the invitation?")
      .arg(accountEmail.empty() ? QStringLiteral("another account") : QString::fromStdString(accountEmail));
}

// Runs on after the prompt is gone: it holds only what it was given.
QCoro::Task<> InviteSignOutPrompt::ask(std::shared_ptr<InviteLinkHandler> handler, std::string accountEmail,
                                       QPointer<QWidget> host, std::shared_ptr<bool> asking) {
  *asking = true;
  // Confirming closes the dialog's route with true, which is the value the wait below receives.
  auto* dialog = new AppDialog({.title = QStringLiteral("Open invitation?"),
                                .message = questionFor(accountEmail),
                                .confirmLabel = QStringLiteral("logout"),
                                .cancelLabel = QStringLiteral("cancel"),
                                .onConfirm = [] { closeTopRoute(nullptr, true); }});
  DialogRouteOptions options;
  const std::optional<QVariant> answer = co_await showAppDialog(host, dialog, options);
  *asking = false;
  // No answer or a false one is passed on as false. The flag is already cleared, so a new request
  // raised during this call can be asked.
  co_await handler->answerSignOut(answer && answer->toBool());
}

}  // namespace tenvora
