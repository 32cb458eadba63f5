#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "core/foundation/Broadcast.h"
#include "features/auth/presentation/AuthState.h"

namespace tenvora {

class AuthBloc;

// The text of the session-expired dialog: the state's message, or the standard sentence when the
// message is technical (an exception, a failed host lookup, ...) or longer than 200 characters.
QString sessionExpiredText(const std::string& message);

// Wraps the page stack: when the session expires outside "/login" and "/splash", a dialog that
// only "Ok" closes says so, and "Ok" signs out (the guard then sends the user to "/login").
class SessionExpiryGuard : public QWidget {
 public:
  static constexpr int kMaxMessageLength = 200;

  SessionExpiryGuard(std::shared_ptr<AuthBloc> bloc, QWidget* child, std::function<std::string()> currentPath,
                     QWidget* parent = nullptr);

  // The listener (its subscription calls it).
  void onState(const AuthState& state);
  // The open dialog, if any.
  QWidget* dialog() const { return dialog_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  std::shared_ptr<AuthBloc> bloc_;
  QWidget* child_;
  std::function<std::string()> currentPath_;
  QPointer<QWidget> dialog_;
  Subscription subscription_;
};

}  // namespace tenvora
