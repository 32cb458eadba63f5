#pragma once
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

#include "core/foundation/Bloc.h"
#include "features/auth/presentation/AuthBlocCollaborators.h"
#include "features/auth/presentation/AuthEvent.h"
#include "features/auth/presentation/AuthState.h"

namespace tenvora {

// The one state holder of authentication. Besides its events it watches a running session: a
// 60-second tick checks the grace period and, every 12 hours, refreshes the backend session (a refresh
// that failed without a refusal again after a growing wait); the user's own row is watched so that a
// block ends the session at once.
class AuthBloc final : public Bloc<AuthEvent, AuthState> {
 public:
  static constexpr std::chrono::seconds kSessionTickInterval{60};
  static constexpr std::chrono::hours kRefreshEvery{12};
  // A refresh that failed without a refusal is tried again after these waits, doubling up to the last.
  static constexpr std::chrono::minutes kRefreshRetryFirst{1};
  static constexpr std::chrono::minutes kRefreshRetryLongest{32};

  explicit AuthBloc(AuthBlocCollaborators c);
  ~AuthBloc() override;

  // The start-up check; does nothing while the state is AuthLoading.
  QCoro::Task<> checkAuthStatus();
  void close() override;

  // Timer and stream handlers, public so tests can drive them.
  void onSessionTick();
  void onUserRowUpdate(const UserModel& user);
  // The backend client's session ended by itself (a refused refresh behind any request).
  void onBackendSessionEnded();
  bool sessionWatchRunning() const { return sessionTimer_.isActive(); }
  std::chrono::milliseconds sessionTickInterval() const { return sessionTimer_.intervalAsDuration(); }
  // When the next retry of a failed refresh is due; none while no retry waits.
  std::optional<DateTime> refreshRetryAt() const { return refreshRetryAt_; }

 protected:
  QCoro::Task<> onEvent(AuthEvent event) override;

 private:
  QCoro::Task<> handle(const AuthEvent& ev, const LoginRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const LogoutRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const CurrentUserReloadRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const SessionRefreshRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const PeriodicSessionCheck& e);
  QCoro::Task<> handle(const AuthEvent& ev, const SessionExpiredWhileInactive& e);
  QCoro::Task<> handle(const AuthEvent& ev, const UserDataUpdated& e);
  QCoro::Task<> handle(const AuthEvent& ev, const AuthStateResetRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const RememberedCredentialsRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const RememberedCredentialsClearRequested& e);
  // The account flows (AuthBlocAccountFlows.cpp).
  QCoro::Task<> handle(const AuthEvent& ev, const SignUpRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const SignUpOtpSubmitted& e);
  QCoro::Task<> handle(const AuthEvent& ev, const ResetOtpSubmitted& e);
  QCoro::Task<> handle(const AuthEvent& ev, const VerificationCodeResendRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const InviteStatusCheckRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const PasswordSetRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const ForgotPasswordRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const PasswordResetRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const EmailChangeRequested& e);
  QCoro::Task<> handle(const AuthEvent& ev, const EmailChangeOtpSubmitted& e);
  QCoro::Task<> handle(const AuthEvent& ev, const PasswordChangeRequested& e);

  QCoro::Task<> runStartupCheck();
  // Signs in, emits AuthSuccess and starts the watch; a failure of CompleteLoginUseCase is AuthError.
  QCoro::Task<bool> completeSession(const AuthEvent& ev, UserModel user);
  // Keeps the remembered password in step after a password change or reset of that address.
  QCoro::Task<> updateRememberedPassword(const std::string& email, const std::string& newPassword);
  // Keeps a remembered login of the old address in step after a verified e-mail change.
  QCoro::Task<> moveRememberedAddress(const std::string& from, const std::string& to);
  QCoro::Task<> endExpiredSession(const AuthEvent& ev, std::string message);
  QCoro::Task<> endRefusedSession();
  void startSessionWatch();
  void stopSessionWatch();
  void scheduleRefreshRetry();
  void clearRefreshRetry();
  // Emits outside an event handler (the start-up check).
  void emitState(AuthState next);
  bool inSuccess() const { return std::holds_alternative<AuthSuccess>(state()); }

  AuthBlocCollaborators c_;
  DateTime lastRefreshMark_;
  std::optional<DateTime> refreshRetryAt_;
  std::chrono::minutes refreshRetryDelay_{0};
  QTimer sessionTimer_;
  Subscription userRowSubscription_;
  Subscription userDataSubscription_;
  Subscription sessionEndSubscription_;
  QObject delayContext_;  // owns the pending UserDataChangedEvent delays
  bool ending_ = false;   // an expired or refused session is being ended
};

}  // namespace tenvora
