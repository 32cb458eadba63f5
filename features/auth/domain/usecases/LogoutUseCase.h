#pragma once
#include <memory>

#include "features/auth/domain/AuthRepository.h"

namespace tenvora {

// Signs the backend client out and clears the stored session; EndSessionUseCase ends it in memory.
class LogoutUseCase {
 public:
  explicit LogoutUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<VoidResult> operator()() { co_return co_await repository_->logout(); }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace tenvora
