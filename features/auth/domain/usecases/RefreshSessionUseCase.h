#pragma once
#include <memory>

#include "features/auth/domain/AuthRepository.h"

namespace tenvora {

// SessionExpiredFailure: the backend refused the session (end it now). AccountBlockedFailure: the
// user is blocked. NetworkFailure, ServerFailure, CacheFailure: the answer is uncertain (the
// grace period decides).
class RefreshSessionUseCase {
 public:
  explicit RefreshSessionUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<AuthSessionData>> operator()() { co_return co_await repository_->refreshSession(); }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace tenvora
