/*
 * Builds the use cases from their sources and returns them in one struct. They fall into two
 * groups: session use cases, mostly over s.auth, and account use cases, which all take s.accounts
 * alone.
 */
#include "features/auth/presentation/AuthUseCaseBinding.h"

namespace tenvora {

AuthUseCases makeAuthUseCases(const AuthUseCaseSources& s) {
  AuthUseCases u;
  // Created first because refreshSession below takes it; in the reverse order that use case would
  // receive a null pointer.
  u.endSession = std::make_shared<EndSessionUseCase>(s.store, s.session, s.bus, s.clock, s.handover);
  u.login = std::make_shared<LoginUseCase>(s.auth);
  u.logout = std::make_shared<LogoutUseCase>(s.auth);
  u.getCurrentUser = std::make_shared<GetCurrentUserUseCase>(s.auth);
  // Shares the endSession instance made above, so a session ended from here goes through the same
  // object that the bloc calls.
  u.refreshSession = std::make_shared<RefreshSessionUseCase>(s.auth, u.endSession);
  u.completeLogin = std::make_shared<CompleteLoginUseCase>(s.session, s.bus, s.clock, s.handover);
  u.checkGracePeriod = std::make_shared<CheckGracePeriodUseCase>(s.store, s.config, s.clock);
  u.signUp = std::make_shared<SignUpUseCase>(s.accounts);
  u.verifyEmailOtp = std::make_shared<VerifyEmailOtpUseCase>(s.accounts);
  u.resendVerificationCode = std::make_shared<ResendVerificationCodeUseCase>(s.accounts);
  u.checkUserStatus = std::make_shared<CheckUserStatusUseCase>(s.accounts);
  u.setPassword = std::make_shared<SetPasswordUseCase>(s.accounts);
  u.forgotPassword = std::make_shared<ForgotPasswordUseCase>(s.accounts);
  u.resetPassword = std::make_shared<ResetPasswordUseCase>(s.accounts);
  u.changeEmail = std::make_shared<ChangeEmailUseCase>(s.accounts);
  u.verifyEmailChangeOtp = std::make_shared<VerifyEmailChangeOtpUseCase>(s.accounts);
  u.changePassword = std::make_shared<ChangePasswordUseCase>(s.accounts);
  return u;
}

}  // namespace tenvora
