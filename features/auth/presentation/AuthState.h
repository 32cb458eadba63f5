/*
 * Defines what the bloc can show as plain structs joined in one variant, AuthState, which holds
 * exactly one of them at a time. The router's guard acts on the blocked, expired, signed-in,
 * signed-out and error states; the account flows add states for their own steps and failures.
 * Because one state replaces another, data that a later step needs, such as an email or a user,
 * travels inside the state.
 */
#pragma once
#include <optional>
#include <string>
#include <variant>

#include "features/auth/domain/UserModel.h"

namespace tenvora {

// States of AuthBloc; they compare by value. Only AuthSuccess names a user id (authUserId).

struct AuthInitial {
  // As the first alternative of the variant, this is what a default-constructed AuthState holds.
  bool operator==(const AuthInitial&) const = default;
};
struct AuthLoading {
  // Replaces the state before it, so a handler that wants to return to AuthSuccess has to copy
  // that first.
  bool operator==(const AuthLoading&) const = default;
};
struct AuthSuccess {
  // Must stay declared before user: members are initialised in declaration order, and the id has
  // to be copied before the constructor moves u away.
  std::string userId;
  UserModel user;
  explicit AuthSuccess(UserModel u) : userId(u.userId), user(std::move(u)) {}
  bool operator==(const AuthSuccess&) const = default;
};
struct AuthUnauthenticated {
  bool operator==(const AuthUnauthenticated&) const = default;
};
// The router's guard treats this as signed out and sends protected pages to the login. A flow that
// fails while the user stays signed in therefore has to emit AuthSuccess after it, as the password
// change does.
struct AuthError {
  std::string message;
  bool operator==(const AuthError&) const = default;
};
struct AuthSessionExpired {
  std::string message;
  bool operator==(const AuthSessionExpired&) const = default;
};
struct AuthBlocked {
  // Ends up as the message parameter of the "/blocked" location.
  std::string reason;
  bool operator==(const AuthBlocked&) const = default;
};
struct AuthEmailNotVerified {
  std::string email;
  bool operator==(const AuthEmailNotVerified&) const = default;
};
// The login page fills its form from it; the password never appears in a log or text form.
struct RememberedCredentialsLoaded {
  std::string email;
  std::string password;
  bool operator==(const RememberedCredentialsLoaded&) const = default;
};
struct RememberedCredentialsCleared {
  bool operator==(const RememberedCredentialsCleared&) const = default;
};

// The account flows.
struct SignUpOtpSent {
  UserModel user;
  std::string email;
  bool operator==(const SignUpOtpSent&) const = default;
};
struct SignUpFailure {
  std::string message;
  bool operator==(const SignUpFailure&) const = default;
};
// Emitted after sign-up verification when the account is already complete;
// AuthEmailVerifiedNeedsPassword is its counterpart for an account that still lacks a password.
struct AuthEmailVerified {
  UserModel user;
  bool operator==(const AuthEmailVerified&) const = default;
};
struct AuthEmailVerifiedNeedsPassword {
  UserModel user;
  bool operator==(const AuthEmailVerifiedNeedsPassword&) const = default;
};
struct VerificationCodeResent {
  // The default text lets the resend handler emit this state without giving a message.
  std::string message = "Verification code resent successfully";
  bool operator==(const VerificationCodeResent&) const = default;
};
struct VerificationFailure {
  std::string message;
  bool operator==(const VerificationFailure&) const = default;
};
// Covers invite statuses that lead to no further step, such as NO_ACCOUNT or an unknown word; a
// failed lookup is InviteStatusFailure instead.
struct InviteStatusMessage {
  std::string message;
  bool operator==(const InviteStatusMessage&) const = default;
};
struct InviteNeedsEmailVerification {
  std::string email;
  std::string message;
  bool operator==(const InviteNeedsEmailVerification&) const = default;
};
struct InviteNeedsPassword {
  // Always taken from the status result: without a user there, the handler emits an
  // InviteStatusMessage.
  UserModel user;
  std::string message;
  bool operator==(const InviteNeedsPassword&) const = default;
};
struct InviteStatusFailure {
  std::string message;
  bool operator==(const InviteStatusFailure&) const = default;
};
struct ResetCodeSent {
  std::string email;
  bool operator==(const ResetCodeSent&) const = default;
};
struct ResetCodeFailure {
  std::string message;
  bool operator==(const ResetCodeFailure&) const = default;
};
// Reached twice in one reset, after the code is verified and after the new password is saved. With
// the same email both compare equal.
struct PasswordResetStepCompleted {
  std::string email;
  bool operator==(const PasswordResetStepCompleted&) const = default;
};
struct EmailChangeCodeSent {
  std::string newEmail;
  // The text returned by the email change call.
  std::string message;
  bool operator==(const EmailChangeCodeSent&) const = default;
};
// For the signed-in user's own account AuthSuccess with the new address follows directly, so this
// state is short-lived.
struct EmailChangeSuccess {
  std::string message = "Email successfully updated!";
  bool operator==(const EmailChangeSuccess&) const = default;
};
struct EmailChangeFailure {
  std::string message;
  bool operator==(const EmailChangeFailure&) const = default;
};
struct PasswordChangeSuccess {
  bool operator==(const PasswordChangeSuccess&) const = default;
};

using AuthState =
    std::variant<AuthInitial, AuthLoading, AuthSuccess, AuthUnauthenticated, AuthError, AuthSessionExpired, AuthBlocked,
                 AuthEmailNotVerified, RememberedCredentialsLoaded, RememberedCredentialsCleared, SignUpOtpSent,
                 SignUpFailure, AuthEmailVerified, AuthEmailVerifiedNeedsPassword, VerificationCodeResent,
                 VerificationFailure, InviteStatusMessage, InviteNeedsEmailVerification, InviteNeedsPassword,
                 InviteStatusFailure, ResetCodeSent, ResetCodeFailure, PasswordResetStepCompleted, EmailChangeCodeSent,
                 EmailChangeSuccess, EmailChangeFailure, PasswordChangeSuccess>;

// The user id every state carries: set only by AuthSuccess.
inline std::optional<std::string> authUserId(const AuthState& state) {
  // Reads the state and not the session: during AuthLoading the result is none even if a user is
  // signed in.
  if (const auto* s = std::get_if<AuthSuccess>(&state)) return s->userId;
  return std::nullopt;
}

// The text form of a state, for logs: its kind and the fields that are not secrets.
std::string authStateText(const AuthState& state);

}  // namespace tenvora
