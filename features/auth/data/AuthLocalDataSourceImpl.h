/*
 * Declares the auth layer's local side: the access token, user JSON, property access list, refresh
 * time, server clock figures and remembered credentials, handled over a SecureStore and a Clock.
 * Each operation is a coroutine answering a Result, so a storage failure travels as a value, and
 * callers that prefer exceptions unwrap it with valueOrThrow. A getter with an optional inside its
 * Result keeps "nothing stored" apart from "could not read".
 */
#pragma once
#include <memory>

#include "core/foundation/Clock.h"
#include "core/platform/SecureStore.h"
#include "features/auth/data/AuthLocalDataSource.h"

namespace tenvora {

class AuthLocalDataSourceImpl final : public AuthLocalDataSource {
 public:
  AuthLocalDataSourceImpl(std::shared_ptr<SecureStore> store, std::shared_ptr<Clock> clock);

  QCoro::Task<Result<std::optional<std::string>>> getAccessToken() override;
  QCoro::Task<VoidResult> saveAccessToken(std::string token) override;
  QCoro::Task<Result<std::optional<std::string>>> getUserData() override;
  QCoro::Task<VoidResult> saveUserData(std::string json) override;
  QCoro::Task<VoidResult> saveSession(std::string accessToken, UserModel user) override;
  QCoro::Task<VoidResult> clearSession() override;
  QCoro::Task<Result<std::optional<std::string>>> getPropertyAccessData() override;
  QCoro::Task<VoidResult> savePropertyAccessData(std::string json) override;
  QCoro::Task<VoidResult> deletePropertyAccessData() override;
  // None makes SessionConfigService treat its cache as stale and report no grace period at all.
  QCoro::Task<Result<std::optional<DateTime>>> getLastRefreshTime() override;
  QCoro::Task<VoidResult> saveLastRefreshTime(DateTime time) override;
  // None is replaced by SessionConfigService's default when it builds a cached config; the clock
  // offset below has no such none state.
  QCoro::Task<Result<std::optional<std::int64_t>>> getGracePeriodSeconds() override;
  QCoro::Task<VoidResult> saveGracePeriodSeconds(std::int64_t seconds) override;
  QCoro::Task<Result<std::int64_t>> getServerTimeOffsetMs() override;
  QCoro::Task<VoidResult> saveServerTimeOffsetMs(std::int64_t ms) override;
  QCoro::Task<Result<DateTime>> getServerNow() override;
  QCoro::Task<Result<bool>> isAccessTokenValid() override;
  QCoro::Task<VoidResult> saveRememberedCredentials(std::string email, std::string password) override;
  QCoro::Task<Result<RememberedCredentials>> getRememberedCredentials() override;
  QCoro::Task<Result<bool>> hasRememberedCredentials() override;
  QCoro::Task<VoidResult> clearRememberedCredentials() override;
  QCoro::Task<Result<std::optional<std::string>>> getLastLoggedInUserId() override;
  QCoro::Task<VoidResult> saveLastLoggedInUserId(std::string userId) override;

 private:
  std::shared_ptr<SecureStore> store_;
  std::shared_ptr<Clock> clock_;
};

// The "exp" of a three-part signed token, or the reason it has none. Exposed for the tests.
struct TokenExpiry {
  // Empty when no expiry was found, so test it before use.
  std::optional<DateTime> expiry;  // local time
  std::string error;               // when expiry is none
};
TokenExpiry readTokenExpiry(const std::string& token);

}  // namespace tenvora
