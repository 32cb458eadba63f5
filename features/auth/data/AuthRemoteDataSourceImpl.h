#pragma once
#include <memory>

#include "core/foundation/Clock.h"
#include "features/auth/data/AuthBackend.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/data/AuthRemoteDataSource.h"
#include "features/auth/data/SessionConfigService.h"

namespace tenvora {

class AuthRemoteDataSourceImpl final : public AuthRemoteDataSource {
 public:
  AuthRemoteDataSourceImpl(std::shared_ptr<AuthBackend> backend, std::shared_ptr<AuthLocalDataSource> store,
                           std::shared_ptr<SessionConfigService> config, std::shared_ptr<Clock> clock);

  // Refused as EmailNotConfirmedFailure, or a PlainError with the text shown to the user (wrong
  // password, blocked with its reason, manager without an inviting landlord). A refused sign-in
  // leaves no backend session behind.
  QCoro::Task<AuthSessionData> signIn(std::string email, std::string password) override;
  // Fails with SessionExpiredFailure when the backend refuses the session, AccountBlockedFailure
  // when the user is blocked, NetworkFailure when it cannot be reached, ServerFailure when it
  // fails on its side. Only a complete refresh moves "last_refresh_time".
  QCoro::Task<AuthSessionData> refreshSession() override;
  // Clears the local session whatever the backend answers.
  QCoro::Task<> signOut() override;
  // The stored user, else the backend's; a blocked user fails with AccountBlockedFailure.
  QCoro::Task<std::optional<UserModel>> currentUser() override;

 private:
  QCoro::Task<DateTime> syncServerTime(const char* failureLine);
  QCoro::Task<UserModel> readUserRow(const std::string& userId);
  QCoro::Task<> dropBackendSession(const UserModel& user);
  QCoro::Task<> storePropertyAccess(const UserModel& user);

  std::shared_ptr<AuthBackend> backend_;
  std::shared_ptr<AuthLocalDataSource> store_;
  std::shared_ptr<SessionConfigService> config_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tenvora
