#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/ui/buttons/CraftedButton.h"
#include "features/auth/presentation/widgets/AuthPageServices.h"

namespace tenvora {

class CraftedTextField;

// The base of the account pages and sheets: the AuthBloc listener, the buttons that show its
// loading state, toasts, and the rule that a page reacts only to the outcomes of what it sent
// itself (a page left under another one never acts on the other page's answers).
class AuthPage : public QWidget {
  Q_OBJECT
 public:
  explicit AuthPage(AuthPageContext context, QWidget* parent = nullptr);
  ~AuthPage() override;

  const AuthPageContext& context() const { return ctx_; }
  // The kind of request this page waits for an answer to; none when it waits for nothing.
  enum class Waiting { none, login, signUp, code, resend, inviteCheck, passwordSet, resetCode, reset, emailChange,
                       emailCode, passwordChange, credentials };
  Waiting waiting() const { return waiting_; }

 protected:
  AuthBloc& bloc() const { return *ctx_.services.bloc; }
  const AuthNavigator& nav() const { return ctx_.services.nav; }
  // Sends an event this page waits the answer of.
  void send(AuthEvent event, Waiting waitFor);
  void stopWaiting() { waiting_ = Waiting::none; }
  // No request runs and every field's rule passes (each field shows its message).
  bool readyToSubmit(const QList<CraftedTextField*>& fields) const;
  // Ends the wait and shows its outcome; a backend message is shown as it came.
  void settleWithSuccess(const QString& text);
  void settleWithWarning(const QString& text);
  void settleWithError(const QString& text);
  void settleWithSuccess(const std::string& message) { settleWithSuccess(QString::fromStdString(message)); }
  void settleWithWarning(const std::string& message) { settleWithWarning(QString::fromStdString(message)); }
  void settleWithError(const std::string& message) { settleWithError(QString::fromStdString(message)); }
  // The page's content, filling it edge to edge.
  void setBody(QWidget* body);
  // Runs on every state after the loading buttons were updated.
  virtual void onAuthState(const AuthState& state) = 0;
  // Runs once, after the first frame.
  virtual void onFirstFrame() {}
  // The page's primary button: it shows the loading indicator and takes no taps while the state is
  // AuthLoading, and Return in a field of the page presses it.
  void setPrimaryAction(CraftedButton* button);
  virtual void updateLoading(bool loading);
  bool isLoadingState() const { return std::holds_alternative<AuthLoading>(bloc().state()); }

  // Toasts go over this widget's window (a sheet shows them over the window it was opened from, so
  // that they outlive the sheet).
  void setToastHost(QWidget* host) { toastHost_ = host; }
  void successToast(const QString& text);
  void warningToast(const QString& text);
  void errorToast(const QString& text);

  void showEvent(QShowEvent*) override;

 private:
  AuthPageContext ctx_;
  Subscription states_;
  QList<QPointer<CraftedButton>> loadingButtons_;
  QPointer<QWidget> toastHost_;
  Waiting waiting_ = Waiting::none;
  bool firstFrameDone_ = false;
};

// Text with surrounding white space removed, as sent.
std::string trimmedText(const QString& text);

}  // namespace tenvora
