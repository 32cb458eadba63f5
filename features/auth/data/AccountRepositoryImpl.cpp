/*
 * Forwards sign-up, verification, password and email-change calls to the remote source and turns
 * the errors it throws into failure results. Each method moves its arguments into one remote call,
 * passes the resulting task to guardAuth with its own AuthOperation value, and awaits the answer.
 * That value decides how an error is classified and worded, so it has to match the method. Between
 * calls the class holds only the remote source.
 */
#include "features/auth/data/AccountRepositoryImpl.h"

#include "features/auth/data/AuthGuard.h"

namespace tenvora {
namespace {

// Lifts a plain user into an optional so that guardAuth deduces the optional type its callers must
// return. The optional it yields always holds a user. An error thrown by the inner task passes
// through the co_await here and reaches the guard unchanged.
QCoro::Task<std::optional<UserModel>> optionalUser(QCoro::Task<UserModel> task) {
  co_return std::optional<UserModel>(co_await std::move(task));
}

}  // namespace

QCoro::Task<Result<std::optional<UserModel>>> AccountRepositoryImpl::signUp(std::string firstName, std::string lastName,
                                                                            std::string phone, std::string email,
                                                                            std::string password,
                                                                            std::string countryCode) {
  // The remote call takes email and password first, while this method takes the names first. All
  // six arguments are strings, so the compiler would not notice a swapped pair.
  co_return co_await guardAuth(AuthOperation::signUp,
                               optionalUser(remote_->signUpWithOtp(std::move(email), std::move(password),
                                                                   std::move(firstName), std::move(lastName),
                                                                   std::move(phone), std::move(countryCode))));
}

QCoro::Task<Result<std::optional<UserModel>>> AccountRepositoryImpl::verifyEmailOtp(std::string email, std::string code) {
  co_return co_await guardAuth(AuthOperation::verifyEmailOtp,
                               optionalUser(remote_->verifyEmailOtp(std::move(email), std::move(code))));
}

// An absent type is handed on as absent; no default is filled in here. The task carries no value,
// so the VoidResult overload of guardAuth is chosen.
QCoro::Task<VoidResult> AccountRepositoryImpl::resendVerificationCode(std::string email, std::optional<std::string> type) {
  co_return co_await guardAuth(AuthOperation::resendVerificationCode,
                               remote_->resendVerificationCode(std::move(email), std::move(type)));
}

QCoro::Task<Result<UserStatusResult>> AccountRepositoryImpl::checkUserStatus(std::string email) {
  co_return co_await guardAuth(AuthOperation::checkUserStatus, remote_->checkUserStatus(std::move(email)));
}

QCoro::Task<VoidResult> AccountRepositoryImpl::setPassword(std::string userId, std::string password) {
  co_return co_await guardAuth(AuthOperation::setPassword, remote_->setPassword(std::move(userId), std::move(password)));
}

QCoro::Task<VoidResult> AccountRepositoryImpl::forgotPassword(std::string email) {
  co_return co_await guardAuth(AuthOperation::forgotPassword, remote_->forgotPassword(std::move(email)));
}

QCoro::Task<VoidResult> AccountRepositoryImpl::resetPassword(std::string email, std::string newPassword) {
  co_return co_await guardAuth(AuthOperation::resetPassword,
                               remote_->resetPassword(std::move(email), std::move(newPassword)));
}

QCoro::Task<Result<std::string>> AccountRepositoryImpl::changeEmail(std::string newEmail, std::string password) {
  co_return co_await guardAuth(AuthOperation::changeEmail, remote_->changeEmail(std::move(newEmail), std::move(password)));
}

// Returns the user itself rather than an optional, so the task goes to the guard without
// optionalUser, unlike verifyEmailOtp.
QCoro::Task<Result<UserModel>> AccountRepositoryImpl::verifyEmailChangeOtp(std::string newEmail, std::string code) {
  co_return co_await guardAuth(AuthOperation::verifyEmailChangeOtp,
                               remote_->verifyEmailChangeOtp(std::move(newEmail), std::move(code)));
}

QCoro::Task<VoidResult> AccountRepositoryImpl::changePassword(std::string currentPassword, std::string newPassword) {
  co_return co_await guardAuth(AuthOperation::changePassword,
                               remote_->changePassword(std::move(currentPassword), std::move(newPassword)));
}

}  // namespace tenvora
