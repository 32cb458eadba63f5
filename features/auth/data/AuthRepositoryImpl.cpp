/*
 * Turns the remote data source's throwing operations into Results by passing each task through
 * guardAuth, tagged with the operation it belongs to. QCoro tasks start eagerly, so the remote
 * call is already under way when guardAuth receives it; an exception stays in the task until that
 * is awaited.
 */
#include "features/auth/data/AuthRepositoryImpl.h"

#include "features/auth/data/AuthGuard.h"

namespace tenvora {

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote, std::shared_ptr<UserSession> session)
    : remote_(std::move(remote)), session_(std::move(session)) {}

QCoro::Task<Result<AuthSessionData>> AuthRepositoryImpl::login(std::string email, std::string password) {
  co_return co_await guardAuth(AuthOperation::login, remote_->signIn(std::move(email), std::move(password)));
}

QCoro::Task<Result<std::optional<UserModel>>> AuthRepositoryImpl::getCurrentUser() {
  co_return co_await guardAuth(AuthOperation::getCurrentUser, remote_->currentUser());
}

QCoro::Task<Result<AuthSessionData>> AuthRepositoryImpl::refreshSession() {
  co_return co_await guardAuth(AuthOperation::refreshSession, remote_->refreshSession());
}

QCoro::Task<VoidResult> AuthRepositoryImpl::logout() {
  co_return co_await guardAuth(AuthOperation::logout, remote_->signOut());
}

}  // namespace tenvora
