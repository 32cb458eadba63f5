#pragma once
#include <memory>

#include "features/auth/domain/AuthRepository.h"
#include "features/auth/domain/usecases/EndSessionUseCase.h"

namespace tenvora {

// Refreshes the backend session. A reachable backend that refuses the session
// (SessionExpiredFailure) or a blocked account (AccountBlockedFailure) ends the session here at
// once, before the failure is answered. NetworkFailure, ServerFailure and CacheFailure leave the
// session alone: the grace period decides.
class RefreshSessionUseCase {
 public:
  RefreshSessionUseCase(std::shared_ptr<AuthRepository> repository, std::shared_ptr<EndSessionUseCase> endSession)
      : repository_(std::move(repository)), endSession_(std::move(endSession)) {}

  QCoro::Task<Result<AuthSessionData>> operator()() {
    auto result = co_await repository_->refreshSession();
    if (!result.ok() && endsSession(result.failure())) (void)co_await (*endSession_)();
    co_return result;
  }

  static bool endsSession(const Failure& f) {
    return f.kind == FailureKind::sessionExpired || f.kind == FailureKind::accountBlocked;
  }

 private:
  std::shared_ptr<AuthRepository> repository_;
  std::shared_ptr<EndSessionUseCase> endSession_;
};

}  // namespace tenvora
