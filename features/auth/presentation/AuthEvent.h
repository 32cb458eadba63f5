/*
 * Defines the inputs of the bloc as plain structs joined in one variant, AuthEvent. The type of an
 * event selects its handler, so requests with the same fields still have types of their own. The
 * structs only carry data: trimming, checks and backend calls are left to the handlers. A new
 * event needs a struct, an entry in the variant and a handler.
 */
#pragma once
#include <optional>
#include <string>
#include <variant>

#include "features/auth/domain/UserModel.h"

namespace tenvora {

// Events of AuthBloc; they compare by value. Passwords are carried, never printed.

struct LoginRequested {
  std::string email;
  std::string password;
  bool rememberMe = false;
  // The defaulted comparison goes member by member, so a field added later is compared as well.
  bool operator==(const LoginRequested&) const = default;
};
struct LogoutRequested {
  bool isBlocked = false;
  std::optional<std::string> reason;
  bool operator==(const LogoutRequested&) const = default;
};
struct CurrentUserReloadRequested {
  // Without fields, two events of this type are equal whenever they are compared.
  bool operator==(const CurrentUserReloadRequested&) const = default;
};
struct SessionRefreshRequested {
  bool operator==(const SessionRefreshRequested&) const = default;
};
struct PeriodicSessionCheck {
  bool operator==(const PeriodicSessionCheck&) const = default;
};
struct SessionExpiredWhileInactive {
  std::string message;
  bool operator==(const SessionExpiredWhileInactive&) const = default;
};
struct UserDataUpdated {
  UserModel user;
  bool operator==(const UserDataUpdated&) const = default;
};
struct AuthStateResetRequested {
  bool operator==(const AuthStateResetRequested&) const = default;
};
struct RememberedCredentialsRequested {
  bool operator==(const RememberedCredentialsRequested&) const = default;
};
struct RememberedCredentialsClearRequested {
  bool operator==(const RememberedCredentialsClearRequested&) const = default;
};

// The account flows.
struct SignUpRequested {
  // Six strings in a row: swapped values in an initialiser still compile, so keep to this order.
  std::string firstName, lastName, phone, email, password, countryCode;
  bool operator==(const SignUpRequested&) const = default;
};
// Same fields as ResetOtpSubmitted, but this one leads on to an account status check after the
// code is verified.
struct SignUpOtpSubmitted {
  std::string email, code;
  bool operator==(const SignUpOtpSubmitted&) const = default;
};
struct ResetOtpSubmitted {
  std::string email, code;
  bool operator==(const ResetOtpSubmitted&) const = default;
};
struct VerificationCodeResendRequested {
  std::string email;
  // When true the resend call is given the type "password_reset"; when false it is given none.
  bool isPasswordReset = false;
  bool operator==(const VerificationCodeResendRequested&) const = default;
};
struct InviteStatusCheckRequested {
  std::string email;
  bool operator==(const InviteStatusCheckRequested&) const = default;
};
// The password is set by userId; the email serves the login that follows at once.
struct PasswordSetRequested {
  std::string userId, email, password;
  bool operator==(const PasswordSetRequested&) const = default;
};
struct ForgotPasswordRequested {
  std::string email;
  bool operator==(const ForgotPasswordRequested&) const = default;
};
struct PasswordResetRequested {
  std::string email, newPassword;
  bool operator==(const PasswordResetRequested&) const = default;
};
// The password goes to the backend together with the new address, which takes effect only through
// EmailChangeOtpSubmitted.
struct EmailChangeRequested {
  std::string newEmail, password;
  bool operator==(const EmailChangeRequested&) const = default;
};
struct EmailChangeOtpSubmitted {
  std::string email;  // the new address
  std::string code;
  bool operator==(const EmailChangeOtpSubmitted&) const = default;
};
// Names no user: the address for the remembered login is taken from the session.
struct PasswordChangeRequested {
  std::string currentPassword, newPassword;
  bool operator==(const PasswordChangeRequested&) const = default;
};

using AuthEvent =
    std::variant<LoginRequested, LogoutRequested, CurrentUserReloadRequested, SessionRefreshRequested,
                 PeriodicSessionCheck, SessionExpiredWhileInactive, UserDataUpdated, AuthStateResetRequested,
                 RememberedCredentialsRequested, RememberedCredentialsClearRequested, SignUpRequested,
                 SignUpOtpSubmitted, ResetOtpSubmitted, VerificationCodeResendRequested, InviteStatusCheckRequested,
                 PasswordSetRequested, ForgotPasswordRequested, PasswordResetRequested, EmailChangeRequested,
                 EmailChangeOtpSubmitted, PasswordChangeRequested>;

}  // namespace tenvora
