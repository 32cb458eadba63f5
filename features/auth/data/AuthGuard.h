#pragma once
#include <QCoroTask>

#include <exception>
#include <optional>
#include <string_view>

#include "core/foundation/Result.h"

namespace tenvora {

// The accounts operations whose errors the guard classifies.
enum class AuthOperation {
  login, getCurrentUser, refreshSession, logout, signUp, verifyEmailOtp, resendVerificationCode, checkUserStatus,
  setPassword, forgotPassword, resetPassword, changeEmail, verifyEmailChangeOtp, changePassword, fetchTeamMembers,
  inviteUser, removeTeamMember
};

// The NetworkFailure text of an operation; empty for logout, where a network error is success.
std::string_view networkFailureText(AuthOperation op);
// Whether a message is one of the texts above (or sign-in's own for a host that does not resolve): the backend
// could not be reached.
bool isNetworkFailureText(std::string_view message);

// The failure an error thrown by an operation becomes; none when it counts as success (logout
// offline). Writes no log line except the storage line of refreshSession.
std::optional<Failure> classifyAuthError(AuthOperation op, std::exception_ptr error);

template <class T>
QCoro::Task<Result<T>> guardAuth(AuthOperation op, QCoro::Task<T> task) {
  std::exception_ptr error;
  try {
    co_return Result<T>(co_await std::move(task));
  } catch (...) {
    error = std::current_exception();
  }
  co_return *classifyAuthError(op, error);  // only logout may count an error as success
}

inline QCoro::Task<VoidResult> guardAuth(AuthOperation op, QCoro::Task<> task) {
  std::exception_ptr error;
  try {
    co_await std::move(task);
    co_return VoidResult{};
  } catch (...) {
    error = std::current_exception();
  }
  if (auto failure = classifyAuthError(op, error)) co_return *failure;
  co_return VoidResult{};
}

}  // namespace tenvora
