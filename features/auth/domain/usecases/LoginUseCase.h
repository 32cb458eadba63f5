#pragma once
#include <memory>

#include "features/auth/domain/AuthRepository.h"

namespace tenvora {

class LoginUseCase {
 public:
  explicit LoginUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}

  // Blanks count as content: only a zero-length e-mail or password is refused here.
  QCoro::Task<Result<AuthSessionData>> operator()(std::string email, std::string password) {
    if (email.empty() || password.empty()) co_return Failure::server("Email and password cannot be empty.");
    co_return co_await repository_->login(std::move(email), std::move(password));
  }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace tenvora
