#pragma once
#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"
#include "core/foundation/Result.h"
#include "features/auth/domain/UserModel.h"

namespace tenvora {

// The remembered login. The password is present only when the keychain keeps it.
struct RememberedCredentials {
  std::optional<std::string> email;
  std::optional<std::string> password;
};

// The session store: every session value that survives a restart, read and written only here.
// Nothing is cached: each read goes to the storage. Malformed values read as their fallbacks;
// a failing storage answers a CacheFailure.
class AuthLocalDataSource {
 public:
  virtual ~AuthLocalDataSource() = default;

  virtual QCoro::Task<Result<std::optional<std::string>>> getAccessToken() = 0;
  virtual QCoro::Task<VoidResult> saveAccessToken(std::string token) = 0;
  virtual QCoro::Task<Result<std::optional<std::string>>> getUserData() = 0;
  virtual QCoro::Task<VoidResult> saveUserData(std::string json) = 0;
  // "access_token", then "user_data".
  virtual QCoro::Task<VoidResult> saveSession(std::string accessToken, UserModel user) = 0;
  // Deletes the token, the user and the property list; keeps the remembered login, the three time
  // values and the last user id.
  virtual QCoro::Task<VoidResult> clearSession() = 0;

  virtual QCoro::Task<Result<std::optional<std::string>>> getPropertyAccessData() = 0;
  virtual QCoro::Task<VoidResult> savePropertyAccessData(std::string json) = 0;
  virtual QCoro::Task<VoidResult> deletePropertyAccessData() = 0;

  virtual QCoro::Task<Result<std::optional<DateTime>>> getLastRefreshTime() = 0;  // none: absent or not ISO 8601
  virtual QCoro::Task<VoidResult> saveLastRefreshTime(DateTime time) = 0;
  virtual QCoro::Task<Result<std::optional<std::int64_t>>> getGracePeriodSeconds() = 0;  // none: absent or not an integer
  virtual QCoro::Task<VoidResult> saveGracePeriodSeconds(std::int64_t seconds) = 0;
  virtual QCoro::Task<Result<std::int64_t>> getServerTimeOffsetMs() = 0;  // 0: absent or not an integer
  virtual QCoro::Task<VoidResult> saveServerTimeOffsetMs(std::int64_t ms) = 0;
  // Device time (UTC) plus the stored offset.
  virtual QCoro::Task<Result<DateTime>> getServerNow() = 0;

  // The stored token is a signed token whose "exp" lies more than 30 seconds ahead.
  virtual QCoro::Task<Result<bool>> isAccessTokenValid() = 0;

  // The address is always kept; the password only when the store is the OS keychain.
  virtual QCoro::Task<VoidResult> saveRememberedCredentials(std::string email, std::string password) = 0;
  virtual QCoro::Task<Result<RememberedCredentials>> getRememberedCredentials() = 0;
  virtual QCoro::Task<Result<bool>> hasRememberedCredentials() = 0;  // both present and non-empty
  virtual QCoro::Task<VoidResult> clearRememberedCredentials() = 0;

  virtual QCoro::Task<Result<std::optional<std::string>>> getLastLoggedInUserId() = 0;
  virtual QCoro::Task<VoidResult> saveLastLoggedInUserId(std::string userId) = 0;
};

namespace session_keys {
inline constexpr auto accessToken = "access_token";
inline constexpr auto userData = "user_data";
inline constexpr auto propertyAccessData = "property_access_data";
inline constexpr auto rememberedEmail = "remembered_email";
inline constexpr auto rememberedPassword = "remembered_password";
inline constexpr auto lastRefreshTime = "last_refresh_time";
inline constexpr auto gracePeriodSeconds = "grace_period_seconds";
inline constexpr auto serverTimeOffsetMs = "server_time_offset_ms";
inline constexpr auto lastLoggedInUserId = "last_logged_in_user_id";
}  // namespace session_keys

}  // namespace tenvora
