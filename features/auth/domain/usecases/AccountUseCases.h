/*
 * Wraps each repository operation in a small callable object, so a caller can be given just the
 * step it needs. Every class has the same shape: it shares ownership of the repository, and its
 * call operator moves the arguments on, awaits the result and returns it unaltered. Nothing is
 * validated, cached or retried here, so failures reach the caller as the repository reports them.
 */
#pragma once
#include <memory>

#include "features/auth/domain/AccountRepository.h"

namespace tenvora {

// One callable per account step; each passes its arguments on to the repository unchanged.

class SignUpUseCase {
 public:
  explicit SignUpUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<Result<std::optional<UserModel>>> operator()(std::string firstName, std::string lastName,
                                                           std::string phone, std::string email, std::string password,
                                                           std::string countryCode) {
    // The coroutine reaches the repository through this object and takes no share of its own, so
    // keep the use case alive until the task ends. That holds for all the callables below.
    co_return co_await r_->signUp(std::move(firstName), std::move(lastName), std::move(phone), std::move(email),
                                  std::move(password), std::move(countryCode));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// Checks the sign-up code and the password-reset code alike.
class VerifyEmailOtpUseCase {
 public:
  explicit VerifyEmailOtpUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<Result<std::optional<UserModel>>> operator()(std::string email, std::string code) {
    co_return co_await r_->verifyEmailOtp(std::move(email), std::move(code));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// A type of none is passed on as none; no default is chosen here.
class ResendVerificationCodeUseCase {
 public:
  explicit ResendVerificationCodeUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string email, std::optional<std::string> type) {
    co_return co_await r_->resendVerificationCode(std::move(email), std::move(type));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// The status text inside the result is not normalised on the way through, so compare it only after
// doing that.
class CheckUserStatusUseCase {
 public:
  explicit CheckUserStatusUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<Result<UserStatusResult>> operator()(std::string email) {
    co_return co_await r_->checkUserStatus(std::move(email));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// For a caller that knows the account's id; ResetPasswordUseCase works from an address.
class SetPasswordUseCase {
 public:
  explicit SetPasswordUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string userId, std::string password) {
    co_return co_await r_->setPassword(std::move(userId), std::move(password));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// The result tells only success or failure and carries no user or status.
class ForgotPasswordUseCase {
 public:
  explicit ForgotPasswordUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string email) { co_return co_await r_->forgotPassword(std::move(email)); }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// Takes no code, so a code has to be checked separately, through VerifyEmailOtpUseCase.
class ResetPasswordUseCase {
 public:
  explicit ResetPasswordUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string email, std::string newPassword) {
    co_return co_await r_->resetPassword(std::move(email), std::move(newPassword));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// Success carries a text and not a user; the updated user comes from VerifyEmailChangeOtpUseCase.
class ChangeEmailUseCase {
 public:
  explicit ChangeEmailUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<Result<std::string>> operator()(std::string newEmail, std::string password) {
    co_return co_await r_->changeEmail(std::move(newEmail), std::move(password));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// Needs the new address together with the code, so the caller has to keep the address between the
// two steps.
class VerifyEmailChangeOtpUseCase {
 public:
  explicit VerifyEmailChangeOtpUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<Result<UserModel>> operator()(std::string newEmail, std::string code) {
    co_return co_await r_->verifyEmailChangeOtp(std::move(newEmail), std::move(code));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

// No account is named in the call, so which account is meant is left to the repository. The two
// passwords have the same type, and swapping them would compile.
class ChangePasswordUseCase {
 public:
  explicit ChangePasswordUseCase(std::shared_ptr<AccountRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string currentPassword, std::string newPassword) {
    co_return co_await r_->changePassword(std::move(currentPassword), std::move(newPassword));
  }

 private:
  std::shared_ptr<AccountRepository> r_;
};

}  // namespace tenvora
