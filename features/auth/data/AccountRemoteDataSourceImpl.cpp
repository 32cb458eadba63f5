/*
 * Carries out account steps against the backend and turns refused or malformed replies into thrown
 * errors. Most steps build a JSON body and pass it to call(), then read the reply through tolerant
 * field helpers; changePassword uses the client's own sign-in and update calls instead. State
 * passes between steps in two members: sign-up details wait for the code check, and the token from
 * that check waits for the status and password steps. Each is dropped only after the step that
 * uses it up has succeeded, so a failed attempt can be repeated.
 */
#include "features/auth/data/AccountRemoteDataSourceImpl.h"

#include <algorithm>
#include <cctype>

#include "core/foundation/AppLog.h"
#include "features/auth/data/AuthBackendClient.h"
#include "features/auth/data/AuthErrors.h"

namespace tenvora {
namespace {

// Raised outside the coroutines: g++ 12 miscompiles a throw of a literal-built error inside one.
[[noreturn]] void fail(const std::string& message) { throw PlainError(message); }

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Gives nothing when the object, the member or the string type is missing, so a numeric "id"
// counts as absent and callers decide whether that is an error.
std::optional<std::string> textAt(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? std::optional<std::string>(it->get<std::string>()) : std::nullopt;
}

// A member of an object reply, null when absent (also for replies that are not objects).
Json fieldOf(const Json& object, const char* key) {
  if (!object.is_object()) return Json();
  const auto it = object.find(key);
  return it == object.end() ? Json() : *it;
}

// Bridges the two error styles: a parse failure held in the result becomes a thrown PlainError
// with the same message.
UserModel userFromRow(const Json& row) {
  auto user = UserModel::fromJson(row);
  if (!user.ok()) throw PlainError(user.failure().message);
  return std::move(user).value();
}

// An authentication refusal of the password change, in the words the user sees.
[[noreturn]] void throwPasswordChangeError(const BackendError& error) {
  // Compared in lower case so that the capitals in the backend's message do not matter. Refusals
  // with other texts go on to throwBackendError unchanged.
  if (error.isAuth() && lower(error.message).find("invalid login credentials") != std::string::npos) {
    throw PlainError("The current password you entered is incorrect.");
  }
  throwBackendError(error);
}

}  // namespace

AccountRemoteDataSourceImpl::AccountRemoteDataSourceImpl(std::shared_ptr<BackendClient> client,
                                                         std::shared_ptr<AuthLocalDataSource> store)
    : client_(std::move(client)), store_(std::move(store)) {}

QCoro::Task<Json> AccountRemoteDataSourceImpl::call(std::string function, Json body, std::string fallback,
                                                    std::string errorPrefix, bool alsoCreated) {
  auto reply = co_await client_->invokeFunction(function, std::move(body));
  // A failed call without a usable response is handled here; a response that did arrive is judged
  // by its status below.
  if (!reply.ok()) throwBackendError(reply.error(), client_->config().url);
  const FunctionResponse& r = reply.value();
  // Other success codes such as 204 are errors too. Only signUpWithOtp passes alsoCreated, so 201
  // is refused for the remaining steps.
  if (!(r.status == 200 || (alsoCreated && r.status == 201))) {
    fail(errorPrefix + r.errorText().value_or(fallback));
  }
  co_return r.body;
}

QCoro::Task<UserModel> AccountRemoteDataSourceImpl::signUpWithOtp(std::string email, std::string password,
                                                                  std::string firstName, std::string lastName,
                                                                  std::string phone, std::string countryCode) {
  consoleLine("Starting signup process with OTP verification for email: " + email);
  const Json body{{"email", email},         {"password", password}, {"firstName", firstName},
                  {"lastName", lastName},   {"phone", phone},       {"countryCode", countryCode}};
  const Json reply = co_await call("signup-with-otp", body, "Failed to sign up via server function.", "Signup Edge Function error: ", true);
  const Json replyUser = fieldOf(reply, "user");
  const auto id = textAt(replyUser, "id");
  // The id is the one field that cannot be filled in locally; the others fall back to what the
  // user entered.
  if (!replyUser.is_object() || !id) fail("Failed to create user model from signup response");
  UserModel user;
  user.userId = *id;
  user.firstName = textAt(replyUser, "first_name").value_or(firstName);
  user.lastName = textAt(replyUser, "last_name").value_or(lastName);
  user.phone = textAt(replyUser, "phone").value_or(phone);
  user.email = textAt(replyUser, "email").value_or(email);
  user.countryCode = textAt(replyUser, "country_code").value_or(countryCode);
  valueOrThrow(co_await store_->saveUserData(user.toJsonText()));
  // Kept under the address as entered, not the one in the reply, because verifyEmailOtp looks it
  // up by the address it is called with. Nothing is kept if an earlier step threw.
  pendingSignUp_.keep(email, Json{{"password", password}, {"firstName", firstName}, {"lastName", lastName},
                                  {"phone", phone}, {"countryCode", countryCode}});
  consoleLine("Signup process complete. OTP sent to email. Returning UserModel.");
  co_return user;
}

QCoro::Task<UserModel> AccountRemoteDataSourceImpl::verifyEmailOtp(std::string email, std::string code) {
  consoleLine("Starting email OTP verification for: " + email);
  Json request = Json{{"email", email}, {"code", code}};
  const Json signUp = pendingSignUp_.forAddress(email);
  // Adds the kept sign-up fields to the request. They include no "email" or "code" key, so the
  // merge cannot overwrite those two.
  request.update(signUp);
  const Json reply = co_await call("verify-email-otp", std::move(request), "Verification failed");
  // Only a JSON true passes: a missing field, the text "true" and the number 1 all compare
  // unequal.
  const bool verified = fieldOf(reply, "verified") == Json(true);
  const Json replyUser = fieldOf(reply, "user");
  if (!verified || !replyUser.is_object()) fail("Verification failed");
  const auto id = textAt(replyUser, "id");
  const auto address = textAt(replyUser, "email");
  if (!id || !address) fail("Verification failed");
  UserModel user;
  user.userId = *id;
  // The entered values are not used as a fallback here, so names or a phone missing from the reply
  // become empty texts.
  user.firstName = textAt(replyUser, "first_name").value_or(std::string());
  user.lastName = textAt(replyUser, "last_name").value_or(std::string());
  user.phone = textAt(replyUser, "phone").value_or(std::string());
  user.email = *address;
  // Stored with both address and user id, since resetPassword looks the token up by address and
  // setPassword by id. A verified reply without a token also drops any older one.
  if (const auto token = textAt(reply, "verification_token")) proof_.keep(email, user.userId, *token);
  else proof_.forget();
  // Cleared only if details for this address were sent; checking a code for another address leaves
  // a waiting sign-up in place.
  if (!signUp.empty()) pendingSignUp_.forget();
  consoleLine("Email verification successful");
  co_return user;
}

QCoro::Task<> AccountRemoteDataSourceImpl::resendVerificationCode(std::string email, std::optional<std::string> type) {
  const std::string typeName = type ? *type : std::string("signup");
  consoleLine("Resending verification code to: " + email + " (type: " + typeName + ")");
  Json body{{"email", email}};
  // The "signup" default above serves the log line only; the request carries a type only when the
  // caller gave one.
  if (type) body["type"] = *type;
  (void)co_await call("resend-verification-code", std::move(body), "Failed to resend verification code");
  consoleLine("Verification code resent successfully");
}

QCoro::Task<UserStatusResult> AccountRemoteDataSourceImpl::checkUserStatus(std::string email) {
  Json request = Json{{"email", email}};
  // Without a matching token the request still goes out, just without that field.
  if (const auto token = proof_.forAddress(email)) request["verificationToken"] = *token;
  const Json reply = co_await call("check-user-status", std::move(request), "Failed to check user status.");
  const auto status = textAt(reply, "status");
  if (!status) fail("The user status answer holds no \"status\" text.");
  UserStatusResult result;
  result.status = *status;
  result.message = textAt(reply, "message");
  // An absent or null user leaves the result's user unset, while one that is present but cannot be
  // parsed makes the whole check throw.
  if (const Json user = fieldOf(reply, "user"); !user.is_null()) result.user = userFromRow(user);
  co_return result;
}

QCoro::Task<> AccountRemoteDataSourceImpl::setPassword(std::string userId, std::string password) {
  Json request = Json{{"userId", userId}, {"password", password}};
  if (const auto token = proof_.forAccount(userId)) request["verificationToken"] = *token;
  (void)co_await call("set-password", std::move(request), "Failed to set password.");
  // Reached only if call() did not throw, so a refused password leaves the token available for
  // another try.
  proof_.forget();
  appLog("Password set successfully for user " + userId, LogLevel::info);
}

QCoro::Task<> AccountRemoteDataSourceImpl::forgotPassword(std::string email) {
  consoleLine("Sending forgot password OTP to: " + email);
  Json request = Json{{"email", email}};
  (void)co_await call("forgot-password", std::move(request), "Failed to send reset code");
  consoleLine("Forgot password OTP sent successfully");
}

QCoro::Task<> AccountRemoteDataSourceImpl::resetPassword(std::string email, std::string newPassword) {
  consoleLine("Resetting password for: " + email);
  Json request = Json{{"email", email}, {"newPassword", newPassword}};
  // This step knows only the address, so the token is looked up by it; setPassword does the same
  // by user id.
  if (const auto token = proof_.forAddress(email)) request["verificationToken"] = *token;
  (void)co_await call("reset-password", std::move(request), "Failed to reset password");
  proof_.forget();
  consoleLine("Password reset successful");
}

QCoro::Task<std::string> AccountRemoteDataSourceImpl::changeEmail(std::string newEmail, std::string password) {
  consoleLine("Attempting to change email to: " + newEmail);
  Json request = Json{{"newEmail", newEmail}, {"password", password}};
  const Json reply = co_await call("change-email", std::move(request), "Failed to change email.");
  const std::string message = textAt(reply, "message").value_or("Verification code sent to new email.");
  consoleLine("Email change initiated: " + message);
  co_return message;
}

QCoro::Task<UserModel> AccountRemoteDataSourceImpl::verifyEmailChangeOtp(std::string newEmail, std::string code) {
  consoleLine("Verifying email change OTP for: " + newEmail);
  Json request = Json{{"email", newEmail}, {"code", code}};
  const Json reply = co_await call("verify-email-change-otp", std::move(request), "OTP verification failed.");
  const Json replyUser = fieldOf(reply, "user");
  // Only an absent or null user stops here; a value of another shape goes to userFromRow, which
  // throws if it does not parse.
  if (replyUser.is_null()) fail("Verification succeeded but no user data was returned.");
  UserModel user = userFromRow(replyUser);
  consoleLine("Email change verified. Returning updated user model for user ID: " + user.userId);
  co_return user;
}

QCoro::Task<> AccountRemoteDataSourceImpl::changePassword(std::string currentPassword, std::string newPassword) {
  // The session is read only before the first co_await, and the address is copied out of it,
  // because later client calls may change the session.
  const auto& session = client_->currentSession();
  if (!session || session->user.id.empty() || session->user.email.empty()) {
    fail("User not authenticated. Please log in again.");
  }
  // The session's copy of the address is stale after an e-mail change: ask the backend for it.
  std::string email = session->user.email;
  // If the lookup fails or returns an empty address, the session's copy is used instead of giving
  // up.
  if (const auto current = co_await client_->fetchUser(); current.ok() && !current.value().email.empty()) {
    email = current.value().email;
  }
  // This sign-in is what checks the current password, since updatePassword is given only the new
  // one. It must therefore succeed before the update.
  auto signedIn = co_await client_->signInWithPassword(email, std::move(currentPassword));
  if (!signedIn.ok()) throwPasswordChangeError(signedIn.error());
  // A sign-in that reports success but names no user is treated as a wrong password, and nothing
  // is updated.
  if (signedIn.value().user.id.empty()) fail("Invalid current password.");
  auto updated = co_await client_->updatePassword(std::move(newPassword));
  if (!updated.ok()) throwPasswordChangeError(updated.error());
  consoleLine("Password updated successfully.");
}

}  // namespace tenvora
