/*
 * Builds the start-up UserSession from the stored user JSON, falling back to an empty session
 * whenever there is no usable user. It reports problems by logging, so start-up goes on.
 */
#include "features/auth/data/CreateUserSession.h"

#include "core/foundation/AppLog.h"

namespace tenvora {

QCoro::Task<std::shared_ptr<UserSession>> createUserSession(std::shared_ptr<AuthLocalDataSource> store) {
  const auto stored = co_await store->getUserData();
  if (!stored.ok()) {
    appLog("Could not read the stored session: " + stored.failure().message, LogLevel::warning);
    // A failed read leaves the stored data alone, as it may be readable next time; only data that
    // was read but cannot be parsed is cleared below.
    co_return std::make_shared<UserSession>();
  }
  if (!stored.value()) co_return std::make_shared<UserSession>();
  auto user = UserModel::parse(*stored.value());
  if (!user.ok()) {
    consoleLine("Stored user data is unreadable (" + user.failure().message + "); starting signed out.");
    if (const auto cleared = co_await store->clearSession(); !cleared.ok()) {
      appLog("Could not clear the unreadable stored session: " + cleared.failure().message, LogLevel::warning);
    }
    co_return std::make_shared<UserSession>();
  }
  co_return std::make_shared<UserSession>(std::move(user).value());
}

}  // namespace tenvora
