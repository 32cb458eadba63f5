/*
 * Declares the account operations as abstract coroutines, so callers depend on results and not on
 * a backend. The use cases in AccountUseCases.h forward to it. Text parameters are taken by value
 * because a coroutine can outlive its caller's arguments, and a reference could dangle after the
 * first suspension.
 */
#pragma once
#include <QCoroTask>

#include <optional>
#include <string>

#include "core/foundation/Result.h"
#include "features/auth/domain/UserModel.h"
#include "features/auth/domain/UserStatusResult.h"

namespace tenvora {

// The account steps that run on the backend's server functions (sign-up codes, invitation status,
// passwords, e-mail change) and the password change. Never throws: every error is a Failure.
class AccountRepository {
 public:
  virtual ~AccountRepository() = default;
  // Success may carry no user, so test the optional as well as the Result.
  virtual QCoro::Task<Result<std::optional<UserModel>>> signUp(std::string firstName, std::string lastName,
                                                               std::string phone, std::string email,
                                                               std::string password, std::string countryCode) = 0;
  virtual QCoro::Task<Result<std::optional<UserModel>>> verifyEmailOtp(std::string email, std::string code) = 0;
  virtual QCoro::Task<VoidResult> resendVerificationCode(std::string email, std::optional<std::string> type) = 0;
  virtual QCoro::Task<Result<UserStatusResult>> checkUserStatus(std::string email) = 0;
  // Names the account by id, while resetPassword names it by address.
  virtual QCoro::Task<VoidResult> setPassword(std::string userId, std::string password) = 0;
  virtual QCoro::Task<VoidResult> forgotPassword(std::string email) = 0;
  virtual QCoro::Task<VoidResult> resetPassword(std::string email, std::string newPassword) = 0;
  virtual QCoro::Task<Result<std::string>> changeEmail(std::string newEmail, std::string password) = 0;
  // Takes the new address again, and success always carries a user, unlike verifyEmailOtp.
  virtual QCoro::Task<Result<UserModel>> verifyEmailChangeOtp(std::string newEmail, std::string code) = 0;
  virtual QCoro::Task<VoidResult> changePassword(std::string currentPassword, std::string newPassword) = 0;
};

}  // namespace tenvora
