#pragma once
#include <memory>
#include <string_view>

#include "core/backend/BackendClient.h"
#include "features/auth/data/AuthBackend.h"

namespace tenvora {

// The accounts feature's calls on the one backend client; backend errors become the errors the
// repository guard classifies.
class AuthBackendClient final : public AuthBackend {
 public:
  explicit AuthBackendClient(std::shared_ptr<BackendClient> client);

  QCoro::Task<std::optional<BackendAuthSession>> signInWithPassword(std::string email, std::string password) override;
  QCoro::Task<std::optional<BackendAuthSession>> refreshSession() override;
  QCoro::Task<> signOut() override;
  std::optional<BackendAuthSession> currentSession() const override;
  Subscription onSessionEnded(std::function<void()> ended) override;
  QCoro::Task<std::optional<Json>> fetchUserRow(std::string userId, bool exactlyOne) override;
  QCoro::Task<> upsertUserRow(Json row) override;
  QCoro::Task<Json> fetchPropertyAccessRows(std::string userId) override;
  QCoro::Task<Json> fetchRefreshConfig() override;

 private:
  std::shared_ptr<BackendClient> client_;
};

// Thrown for a failed backend call: AuthNetworkError, BackendAuthError or BackendRequestError. A backend that could
// not be reached is named in the log by its address, when given.
[[noreturn]] void throwBackendError(const BackendError& error, std::string_view backendUrl = {});

}  // namespace tenvora
