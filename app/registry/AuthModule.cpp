#include "app/registry/AuthModule.h"

#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/EventBus.h"
#include "features/auth/data/AccountRemoteDataSourceImpl.h"
#include "features/auth/data/AccountRepositoryImpl.h"
#include "features/auth/data/AuthBackendClient.h"
#include "features/auth/data/AuthRemoteDataSourceImpl.h"
#include "features/auth/data/AuthRepositoryImpl.h"
#include "features/auth/data/QueueHandover.h"
#include "features/auth/data/SessionConfigService.h"
#include "features/auth/data/UserRealtimeListenerImpl.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/AuthUseCaseBinding.h"

namespace tenvora {

QCoro::Task<> registerAuthModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  auto* r = &registry;
  const auto store = r->get<AuthLocalDataSource>();
  const auto session = r->get<UserSession>();
  const auto bus = r->get<EventBus>();
  const auto backend = std::make_shared<AuthBackendClient>(r->get<BackendClient>());
  r->registerSingleton<SessionConfigService>(std::make_shared<SessionConfigService>(backend, store, clock));
  r->registerLazySingleton<AuthRemoteDataSource>([r, backend, store, clock] {
    return std::make_shared<AuthRemoteDataSourceImpl>(backend, store, r->get<SessionConfigService>(), clock);
  }, "remote");
  r->registerLazySingleton<AuthRepository>([r, session] {
    return std::make_shared<AuthRepositoryImpl>(r->get<AuthRemoteDataSource>("remote"), session);
  });
  r->registerLazySingleton<AccountRepository>([r, store] {
    return std::make_shared<AccountRepositoryImpl>(
        std::make_shared<AccountRemoteDataSourceImpl>(r->get<BackendClient>(), store));
  });
  r->registerLazySingleton<UserRealtimeListener>(
      [r] { return std::make_shared<UserRealtimeListenerImpl>(r->get<BackendClient>()); });

  // Every sign-in and sign-out hands the offline queue over between accounts.
  const auto handover = queueHandover(r->get<DataRepository>());
  const auto auth = r->get<AuthRepository>();
  const auto accounts = r->get<AccountRepository>();
  AuthUseCases u;
  u.endSession = std::make_shared<EndSessionUseCase>(store, session, bus, clock, handover);
  u.login = std::make_shared<LoginUseCase>(auth);
  u.logout = std::make_shared<LogoutUseCase>(auth);
  u.getCurrentUser = std::make_shared<GetCurrentUserUseCase>(auth);
  u.refreshSession = std::make_shared<RefreshSessionUseCase>(auth, u.endSession);
  u.completeLogin = std::make_shared<CompleteLoginUseCase>(session, bus, clock, handover);
  u.checkGracePeriod = std::make_shared<CheckGracePeriodUseCase>(store, r->get<SessionConfigService>(), clock);
  u.signUp = std::make_shared<SignUpUseCase>(accounts);
  u.verifyEmailOtp = std::make_shared<VerifyEmailOtpUseCase>(accounts);
  u.resendVerificationCode = std::make_shared<ResendVerificationCodeUseCase>(accounts);
  u.checkUserStatus = std::make_shared<CheckUserStatusUseCase>(accounts);
  u.setPassword = std::make_shared<SetPasswordUseCase>(accounts);
  u.forgotPassword = std::make_shared<ForgotPasswordUseCase>(accounts);
  u.resetPassword = std::make_shared<ResetPasswordUseCase>(accounts);
  u.changeEmail = std::make_shared<ChangeEmailUseCase>(accounts);
  u.verifyEmailChangeOtp = std::make_shared<VerifyEmailChangeOtpUseCase>(accounts);
  u.changePassword = std::make_shared<ChangePasswordUseCase>(accounts);

  AuthBlocCollaborators c;
  bindAuthUseCases(c, u);
  c.realtime = r->get<UserRealtimeListener>();
  c.store = store;
  c.session = session;
  c.bus = bus;
  c.clock = clock;
  r->registerSingleton<AuthBloc>(std::make_shared<AuthBloc>(c));
  co_return;
}

}  // namespace tenvora
