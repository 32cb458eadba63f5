/*
 * Passes the request for the current user on to the repository and returns its answer unchanged,
 * be it a user, an empty optional or a failure.
 */
#pragma once
#include <memory>

#include "features/auth/domain/AuthRepository.h"

namespace tenvora {

class GetCurrentUserUseCase {
 public:
  explicit GetCurrentUserUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<std::optional<UserModel>>> operator()() { co_return co_await repository_->getCurrentUser(); }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace tenvora
