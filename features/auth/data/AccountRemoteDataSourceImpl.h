#pragma once
#include <memory>
#include <vector>

#include "core/backend/BackendClient.h"
#include "features/auth/data/AccountRemoteDataSource.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/data/PendingSignUp.h"
#include "features/auth/data/VerificationProof.h"

namespace tenvora {

// Each account step is one server function: a JSON object of texts in, the status and the decoded
// body out. A status other than the accepted one is an error carrying the body's "error" text or
// the function's fallback text; it is never taken for success. The proof a verified code earns is kept in
// memory and sent with the status check of that address and the password step that spends it; the password
// and names of a sign-up are kept likewise and sent with the code of that address.
class AccountRemoteDataSourceImpl final : public AccountRemoteDataSource {
 public:
  AccountRemoteDataSourceImpl(std::shared_ptr<BackendClient> client, std::shared_ptr<AuthLocalDataSource> store);

  // Stores the new user under "user_data" once the backend accepted the sign-up.
  QCoro::Task<UserModel> signUpWithOtp(std::string email, std::string password, std::string firstName,
                                       std::string lastName, std::string phone, std::string countryCode) override;
  QCoro::Task<UserModel> verifyEmailOtp(std::string email, std::string code) override;
  QCoro::Task<> resendVerificationCode(std::string email, std::optional<std::string> type) override;
  QCoro::Task<UserStatusResult> checkUserStatus(std::string email) override;
  QCoro::Task<> setPassword(std::string userId, std::string password) override;
  QCoro::Task<> forgotPassword(std::string email) override;
  QCoro::Task<> resetPassword(std::string email, std::string newPassword) override;
  QCoro::Task<std::string> changeEmail(std::string newEmail, std::string password) override;
  QCoro::Task<UserModel> verifyEmailChangeOtp(std::string newEmail, std::string code) override;
  // Signs in again with the current password, then updates the password of the signed-in user.
  QCoro::Task<> changePassword(std::string currentPassword, std::string newPassword) override;

 private:
  // The reply body of an accepted status (200, and 201 when alsoCreated); throws the error text (or
  // the fallback) otherwise. Bodies are built before the call: g++ 12 cannot keep a braced list
  // alive across a co_await.
  QCoro::Task<Json> call(std::string function, Json body, std::string fallback, std::string errorPrefix = {},
                         bool alsoCreated = false);

  std::shared_ptr<BackendClient> client_;
  std::shared_ptr<AuthLocalDataSource> store_;
  VerificationProof proof_;
  PendingSignUp pendingSignUp_;
};

}  // namespace tenvora
