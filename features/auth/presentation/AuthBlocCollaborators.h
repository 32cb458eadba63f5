#pragma once
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Clock.h"
#include "core/foundation/EventBus.h"
#include "core/foundation/Result.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/AuthSessionData.h"
#include "features/auth/domain/UserChangeSignal.h"
#include "features/auth/domain/UserRealtimeListener.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/domain/UserStatusResult.h"

namespace tenvora {

// What AuthBloc calls: each use case as a callable (bindAuthUseCases wires the real ones; tests
// script them), the session store, the session, the event bus, the clock and the user-change signal.
struct AuthBlocCollaborators {
  template <class T>
  using Call = std::function<T>;

  Call<QCoro::Task<Result<AuthSessionData>>(std::string email, std::string password)> login;
  Call<QCoro::Task<VoidResult>()> logout;
  Call<QCoro::Task<Result<std::optional<UserModel>>>()> getCurrentUser;
  Call<QCoro::Task<Result<AuthSessionData>>()> refreshSession;
  Call<QCoro::Task<VoidResult>(UserModel user)> completeLogin;
  Call<QCoro::Task<Result<bool>>()> checkGracePeriod;  // true: exhausted
  Call<QCoro::Task<VoidResult>()> endSession;

  Call<QCoro::Task<Result<std::optional<UserModel>>>(std::string firstName, std::string lastName, std::string phone,
                                                     std::string email, std::string password, std::string countryCode)>
      signUp;
  Call<QCoro::Task<Result<std::optional<UserModel>>>(std::string email, std::string code)> verifyEmailOtp;
  Call<QCoro::Task<VoidResult>(std::string email, std::optional<std::string> type)> resendVerificationCode;
  Call<QCoro::Task<Result<UserStatusResult>>(std::string email)> checkUserStatus;
  Call<QCoro::Task<VoidResult>(std::string userId, std::string password)> setPassword;
  Call<QCoro::Task<VoidResult>(std::string email)> forgotPassword;
  Call<QCoro::Task<VoidResult>(std::string email, std::string newPassword)> resetPassword;
  Call<QCoro::Task<Result<std::string>>(std::string newEmail, std::string password)> changeEmail;
  Call<QCoro::Task<Result<UserModel>>(std::string newEmail, std::string code)> verifyEmailChangeOtp;
  Call<QCoro::Task<VoidResult>(std::string currentPassword, std::string newPassword)> changePassword;

  // Subscribes to the end of the backend client's session (none: not watched).
  Call<Subscription(std::function<void()> ended)> watchSessionEnd;

  std::shared_ptr<UserRealtimeListener> realtime;  // none: no row watch
  std::shared_ptr<AuthLocalDataSource> store;
  std::shared_ptr<UserSession> session;
  std::shared_ptr<EventBus> bus;
  std::shared_ptr<Clock> clock = systemClock();
  std::shared_ptr<UserChangeSignal> userChange = std::make_shared<UserChangeSignal>();

  // How long after a UserDataChangedEvent the bloc applies it.
  std::chrono::milliseconds userDataDelay{100};
};

}  // namespace tenvora
