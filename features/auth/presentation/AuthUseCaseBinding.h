/*
 * Connects the use case objects to the callables that AuthBloc runs. makeAuthUseCases builds an
 * AuthUseCases from an AuthUseCaseSources, and bindAuthUseCases then wraps each object in a lambda
 * and stores it in the collaborators. The bloc thus depends on function signatures and not on the
 * use case classes. A new use case needs a field here, a line in makeAuthUseCases, a slot in
 * AuthBlocCollaborators and a binding.
 */
#pragma once
#include <memory>

#include "features/auth/domain/usecases/AccountUseCases.h"
#include "features/auth/domain/usecases/CheckGracePeriodUseCase.h"
#include "features/auth/domain/usecases/CompleteLoginUseCase.h"
#include "features/auth/domain/usecases/EndSessionUseCase.h"
#include "features/auth/domain/usecases/GetCurrentUserUseCase.h"
#include "features/auth/domain/usecases/LoginUseCase.h"
#include "features/auth/domain/usecases/LogoutUseCase.h"
#include "features/auth/domain/usecases/RefreshSessionUseCase.h"
#include "features/auth/presentation/AuthBlocCollaborators.h"

namespace tenvora {

// The use cases AuthBloc runs, as the service registry creates them.
struct AuthUseCases {
  std::shared_ptr<LoginUseCase> login;
  std::shared_ptr<LogoutUseCase> logout;
  std::shared_ptr<GetCurrentUserUseCase> getCurrentUser;
  std::shared_ptr<RefreshSessionUseCase> refreshSession;
  std::shared_ptr<CompleteLoginUseCase> completeLogin;
  std::shared_ptr<CheckGracePeriodUseCase> checkGracePeriod;
  // Held by refreshSession as well, so this object has two users.
  std::shared_ptr<EndSessionUseCase> endSession;
  std::shared_ptr<SignUpUseCase> signUp;
  std::shared_ptr<VerifyEmailOtpUseCase> verifyEmailOtp;
  std::shared_ptr<ResendVerificationCodeUseCase> resendVerificationCode;
  std::shared_ptr<CheckUserStatusUseCase> checkUserStatus;
  std::shared_ptr<SetPasswordUseCase> setPassword;
  std::shared_ptr<ForgotPasswordUseCase> forgotPassword;
  std::shared_ptr<ResetPasswordUseCase> resetPassword;
  std::shared_ptr<ChangeEmailUseCase> changeEmail;
  std::shared_ptr<VerifyEmailChangeOtpUseCase> verifyEmailChangeOtp;
  std::shared_ptr<ChangePasswordUseCase> changePassword;
};

// What the use cases are made from.
struct AuthUseCaseSources {
  // Behind login, logout, getCurrentUser and refreshSession.
  std::shared_ptr<AuthRepository> auth;
  // Behind the account flows, from signUp to changePassword.
  std::shared_ptr<AccountRepository> accounts;
  // Read by the use cases for ending a session and for the grace period; the bloc has its own
  // store pointer in the collaborators, which is set separately.
  std::shared_ptr<AuthLocalDataSource> store;
  // Needed by the grace period check alone.
  std::shared_ptr<SessionConfigService> config;
  std::shared_ptr<UserSession> session;
  std::shared_ptr<EventBus> bus;
  std::shared_ptr<Clock> clock;
  SessionHandover handover;  // the offline queue's part in every sign-in and sign-out
};

// Takes the sources by reference but keeps none of it: the use cases are given the pointers
// themselves, so the struct may be a temporary.
AuthUseCases makeAuthUseCases(const AuthUseCaseSources& s);

// Puts each use case into its slot; the callables keep their use cases alive.
inline void bindAuthUseCases(AuthBlocCollaborators& c, const AuthUseCases& u) {
  // Each lambda copies its shared pointer and dereferences it when called, so the fields of u must
  // be set. Only the use case slots are filled here; watchSessionEnd, realtime, store, session and
  // bus remain for the caller to set. Arguments arrive by value and are moved on, which spares a
  // second copy.
  c.login = [uc = u.login](std::string e, std::string p) { return (*uc)(std::move(e), std::move(p)); };
  c.logout = [uc = u.logout] { return (*uc)(); };
  c.getCurrentUser = [uc = u.getCurrentUser] { return (*uc)(); };
  c.refreshSession = [uc = u.refreshSession] { return (*uc)(); };
  c.completeLogin = [uc = u.completeLogin](UserModel user) { return (*uc)(std::move(user)); };
  c.checkGracePeriod = [uc = u.checkGracePeriod] { return (*uc)(); };
  c.endSession = [uc = u.endSession] { return (*uc)(); };
  // The order is first name, last name, phone, email, password, country code. All six are strings,
  // so the compiler would not notice a swap between this lambda and the slot's signature.
  c.signUp = [uc = u.signUp](std::string f, std::string l, std::string ph, std::string e, std::string p, std::string cc) {
    return (*uc)(std::move(f), std::move(l), std::move(ph), std::move(e), std::move(p), std::move(cc));
  };
  c.verifyEmailOtp = [uc = u.verifyEmailOtp](std::string e, std::string code) { return (*uc)(std::move(e), std::move(code)); };
  // An empty type is passed through unchanged and keeps its meaning of an ordinary code.
  c.resendVerificationCode = [uc = u.resendVerificationCode](std::string e, std::optional<std::string> t) {
    return (*uc)(std::move(e), std::move(t));
  };
  c.checkUserStatus = [uc = u.checkUserStatus](std::string e) { return (*uc)(std::move(e)); };
  c.setPassword = [uc = u.setPassword](std::string id, std::string p) { return (*uc)(std::move(id), std::move(p)); };
  c.forgotPassword = [uc = u.forgotPassword](std::string e) { return (*uc)(std::move(e)); };
  c.resetPassword = [uc = u.resetPassword](std::string e, std::string p) { return (*uc)(std::move(e), std::move(p)); };
  c.changeEmail = [uc = u.changeEmail](std::string e, std::string p) { return (*uc)(std::move(e), std::move(p)); };
  c.verifyEmailChangeOtp = [uc = u.verifyEmailChangeOtp](std::string e, std::string code) {
    return (*uc)(std::move(e), std::move(code));
  };
  // The current password comes first, then the new one, as in the slot's signature; both are plain
  // strings.
  c.changePassword = [uc = u.changePassword](std::string cur, std::string next) {
    return (*uc)(std::move(cur), std::move(next));
  };
}

}  // namespace tenvora
