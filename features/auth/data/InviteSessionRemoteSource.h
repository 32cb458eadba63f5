#pragma once
#include <memory>

#include "core/backend/BackendClient.h"
#include "features/auth/domain/InviteSessionSource.h"

namespace tenvora {

class InviteSessionRemoteSource final : public InviteSessionSource {
 public:
  explicit InviteSessionRemoteSource(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {}
  // The client keeps the invited session; a refused token or a missing row is a failure.
  QCoro::Task<Result<UserModel>> takeInvitedSession(std::string refreshToken) override;

 private:
  std::shared_ptr<BackendClient> client_;
};

}  // namespace tenvora
