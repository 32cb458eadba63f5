#pragma once
#include <QPointer>
#include <QWidget>

#include <memory>

#include <QCoroTask>

#include "features/auth/presentation/InviteLinkHandler.h"

namespace tenvora {

// Asks, over the host window, whether the signed-in account may be signed out for an invitation
// that arrived, and answers the handler. A dismissed question counts as no.
class InviteSignOutPrompt {
 public:
  InviteSignOutPrompt(std::shared_ptr<InviteLinkHandler> handler, std::shared_ptr<AuthBloc> bloc, QWidget* host);

  // The question's text for the signed-in account.
  static QString questionFor(const std::string& accountEmail);

 private:
  static QCoro::Task<> ask(std::shared_ptr<InviteLinkHandler> handler, std::string accountEmail, QPointer<QWidget> host,
                           std::shared_ptr<bool> asking);

  std::shared_ptr<InviteLinkHandler> handler_;
  std::shared_ptr<AuthBloc> bloc_;
  QPointer<QWidget> host_;
  Subscription states_;
  std::shared_ptr<bool> asking_ = std::make_shared<bool>(false);
};

}  // namespace tenvora
