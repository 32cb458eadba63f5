/*
 * Declares the account repository as a thin layer between the domain interface and the remote data
 * source. Results and failures both come back through the returned task, so callers check the
 * result instead of catching the remote's errors. Strings are taken by value because a coroutine
 * keeps its own copy of such parameters while it is suspended.
 */
#pragma once
#include <memory>

#include "features/auth/data/AccountRemoteDataSource.h"
#include "features/auth/domain/AccountRepository.h"

namespace tenvora {

// Runs each account step inside the accounts guard, so its errors arrive as failure values.
class AccountRepositoryImpl final : public AccountRepository {
 public:
  // The pointer must not be null: each method dereferences it without a check.
  explicit AccountRepositoryImpl(std::shared_ptr<AccountRemoteDataSource> remote) : remote_(std::move(remote)) {}

  QCoro::Task<Result<std::optional<UserModel>>> signUp(std::string firstName, std::string lastName, std::string phone,
                                                       std::string email, std::string password,
                                                       std::string countryCode) override;
  QCoro::Task<Result<std::optional<UserModel>>> verifyEmailOtp(std::string email, std::string code) override;
  QCoro::Task<VoidResult> resendVerificationCode(std::string email, std::optional<std::string> type) override;
  QCoro::Task<Result<UserStatusResult>> checkUserStatus(std::string email) override;
  QCoro::Task<VoidResult> setPassword(std::string userId, std::string password) override;
  QCoro::Task<VoidResult> forgotPassword(std::string email) override;
  QCoro::Task<VoidResult> resetPassword(std::string email, std::string newPassword) override;
  QCoro::Task<Result<std::string>> changeEmail(std::string newEmail, std::string password) override;
  QCoro::Task<Result<UserModel>> verifyEmailChangeOtp(std::string newEmail, std::string code) override;
  QCoro::Task<VoidResult> changePassword(std::string currentPassword, std::string newPassword) override;

 private:
  // Shared ownership keeps the remote source alive at least as long as this repository.
  std::shared_ptr<AccountRemoteDataSource> remote_;
};

}  // namespace tenvora
