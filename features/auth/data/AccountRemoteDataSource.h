/*
 * Abstract interface for the account steps, from sign-up and code checks to password and address
 * changes, each run as a coroutine. Text arguments are taken by value so that they live in the
 * coroutine's frame and stay valid while it is suspended.
 */
#pragma once
#include <QCoroTask>

#include <optional>
#include <string>

#include "features/auth/domain/UserModel.h"
#include "features/auth/domain/UserStatusResult.h"

namespace tenvora {

// The account server functions and the password change. Operations throw (AuthErrors.h);
// AccountRepositoryImpl guards them.
class AccountRemoteDataSource {
 public:
  virtual ~AccountRemoteDataSource() = default;
  virtual QCoro::Task<UserModel> signUpWithOtp(std::string email, std::string password, std::string firstName,
                                               std::string lastName, std::string phone, std::string countryCode) = 0;
  virtual QCoro::Task<UserModel> verifyEmailOtp(std::string email, std::string code) = 0;
  // Without a type the implementation leaves the field out of the request instead of sending a
  // default.
  virtual QCoro::Task<> resendVerificationCode(std::string email, std::optional<std::string> type) = 0;
  virtual QCoro::Task<UserStatusResult> checkUserStatus(std::string email) = 0;
  virtual QCoro::Task<> setPassword(std::string userId, std::string password) = 0;
  virtual QCoro::Task<> forgotPassword(std::string email) = 0;
  virtual QCoro::Task<> resetPassword(std::string email, std::string newPassword) = 0;
  // Yields a message text; the updated user comes only from verifyEmailChangeOtp.
  virtual QCoro::Task<std::string> changeEmail(std::string newEmail, std::string password) = 0;
  virtual QCoro::Task<UserModel> verifyEmailChangeOtp(std::string newEmail, std::string code) = 0;
  virtual QCoro::Task<> changePassword(std::string currentPassword, std::string newPassword) = 0;
};

}  // namespace tenvora
