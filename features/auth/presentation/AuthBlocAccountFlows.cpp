/*
 * Runs the account flows of the bloc: sign-up, code checks, invites, setting, resetting and
 * changing a password, and changing the email. Each handler emits AuthLoading, awaits calls from
 * c_ and turns the outcome into a state through emitFor. The bloc can be closed while a call is
 * pending, so isClosed() is asked after the backend calls and the handler then ends without a
 * state. A Result is tested with ok() before its value is read. The password reset, password
 * change and email change also bring the remembered login in c_.store into line with the account.
 */
#include <algorithm>
#include <cctype>

#include "core/foundation/AppLog.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/auth/presentation/AuthBloc.h"

namespace tenvora {
namespace {

// Narrows the text from both ends and copies what lies between; inner blanks stay. The lambdas
// take unsigned char because std::isspace is undefined for negative char values, which bytes above
// 127 can be.
std::string trimmed(const std::string& s) {
  const auto first = std::find_if_not(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
  // base() turns the reverse hit into the position just after the last non-blank: for " ab " first
  // is index 1 and last is index 3.
  const auto last = std::find_if_not(s.rbegin(), s.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  // For empty or all-blank text first is the end and last is the beginning, so the test fails and
  // the result is an empty string instead of an invalid range.
  return first < last ? std::string(first, last) : std::string();
}
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}
// Lets the handlers compare against upper-case words whatever case or padding arrives: "
// ready_to_login " becomes "READY_TO_LOGIN".
std::string normalisedStatus(const std::string& status) { return upper(trimmed(status)); }

}  // namespace

// The call has three outcomes: a failure, a success without a user, and a success with one. The
// second is reported as AuthError and not as SignUpFailure, and only the third moves on to the
// code step.
QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const SignUpRequested& e) {
  emitFor(ev, AuthLoading{});
  const auto r = co_await c_.signUp(e.firstName, e.lastName, e.phone, e.email, e.password, e.countryCode);
  if (isClosed()) co_return;
  if (!r.ok()) {
    emitFor(ev, SignUpFailure{r.failure().message});
  } else if (!r.value()) {
    emitFor(ev, AuthError{"Signup succeeded but failed to retrieve user data."});
  } else {
    emitFor(ev, SignUpOtpSent{*r.value(), e.email});
  }
}

// Works in two calls: the code is verified first, then the account status decides whether a
// password is still to be created. A failure of the first gives VerificationFailure; a failure of
// the second gives AuthError, because the code itself was accepted by then.
QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const SignUpOtpSubmitted& e) {
  emitFor(ev, AuthLoading{});
  // Cleaned once so that both calls below ask about the same spelling: " AbC " is sent as "abc".
  const std::string email = lower(trimmed(e.email));
  consoleLine("Starting OTP verification for: " + email);
  const auto verified = co_await c_.verifyEmailOtp(email, e.code);
  if (isClosed()) co_return;
  if (!verified.ok()) {
    consoleLine("OTP verification failed: " + verified.failure().message);
    emitFor(ev, VerificationFailure{verified.failure().message});
    co_return;
  }
  if (!verified.value()) {
    emitFor(ev, AuthError{"Verification failed: No user data was returned."});
    co_return;
  }
  consoleLine("OTP verified successfully for " + email + ". User data: " + verified.value()->userId);
  const auto status = co_await c_.checkUserStatus(email);
  if (isClosed()) co_return;
  if (!status.ok()) {
    consoleLine("Failed to get user status after OTP: " + status.failure().message);
    emitFor(ev, AuthError{"OTP verified, but failed to get user status: " + status.failure().message});
    co_return;
  }
  const std::string word = normalisedStatus(status.value().status);
  consoleLine("Post-OTP checkUserStatus result: status=\"" + word + "\"");
  // The verified user is the fallback; a user delivered with the status replaces it as a whole,
  // with no merging of fields.
  UserModel user = *verified.value();
  if (status.value().user) user = *status.value().user;
  consoleLine("User data to propagate: " + user.toJson().dump());
  if (word == "INVITED_NEEDS_PASSWORD") {
    consoleLine("User needs password creation, emitting AuthEmailVerifiedNeedsPassword");
    emitFor(ev, AuthEmailVerifiedNeedsPassword{user});
  } else if (word == "NEEDS_EMAIL_VERIFICATION") {
    // The code was accepted above, so a status that still asks for verification is treated like
    // INVITED_NEEDS_PASSWORD and ends in the same state. Without this branch it would fall through
    // to the unexpected-status error.
    consoleLine("Race condition detected: OTP is valid, but backend status is stale. Proceeding to create password.");
    emitFor(ev, AuthEmailVerifiedNeedsPassword{user});
  } else if (word == "LANDLORD_ACCOUNT" || word == "READY_TO_LOGIN" || word == "ALREADY_COMPLETE") {
    consoleLine("User is fully set up, emitting AuthEmailVerified");
    emitFor(ev, AuthEmailVerified{user});
  } else {
    consoleLine("Unexpected status after OTP verification: \"" + word + "\"");
    // A status word added on the backend ends here until it gets a branch of its own above.
    emitFor(ev, AuthError{"An unexpected user status was found after verification."});
  }
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const VerificationCodeResendRequested& e) {
  emitFor(ev, AuthLoading{});
  // Stays empty for a sign-up code; only a password reset names its type.
  std::optional<std::string> type;
  if (e.isPasswordReset) type = "password_reset";
  const auto r = co_await c_.resendVerificationCode(e.email, std::move(type));
  if (isClosed()) co_return;
  if (r.ok()) {
    emitFor(ev, VerificationCodeResent{});
  } else {
    emitFor(ev, VerificationFailure{r.failure().message});
  }
}

// Looks up the status of an invited address and maps it to the next step. InviteStatusFailure
// means that the lookup failed; a status that was read but allows no further step becomes an
// InviteStatusMessage.
QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const InviteStatusCheckRequested& e) {
  emitFor(ev, AuthLoading{});
  consoleLine("Checking invite status for: " + e.email);
  const auto r = co_await c_.checkUserStatus(e.email);
  if (isClosed()) co_return;
  if (!r.ok()) {
    consoleLine("Invite status check failed: " + r.failure().message);
    emitFor(ev, InviteStatusFailure{r.failure().message});
    co_return;
  }
  // A reference into r, which lives until the handler returns.
  const UserStatusResult& result = r.value();
  // The fallback covers only an absent message. One that is present but empty stays empty, which
  // is why the landlord branch tests for it again.
  const std::string message = result.message.value_or("An update on your status.");
  const std::string word = normalisedStatus(result.status);
  consoleLine("Invite status result: status=\"" + word + "\", message=\"" + message + "\"");
  if (result.user) consoleLine("User data in result: " + result.user->toJson().dump());
  if (word == "NEEDS_EMAIL_VERIFICATION") {
    consoleLine("User needs email verification");
    emitFor(ev, InviteNeedsEmailVerification{e.email, message});
  } else if (word == "INVITED_NEEDS_PASSWORD" && result.user) {
    // The test for result.user in this condition permits the dereference below; the same status
    // without a user goes to the next branch. The order of the two branches therefore matters.
    consoleLine("User needs password creation with user data");
    emitFor(ev, InviteNeedsPassword{*result.user, message});
  } else if (word == "INVITED_NEEDS_PASSWORD") {
    consoleLine("User needs password but no user data provided");
    emitFor(ev, InviteStatusMessage{"User data was missing for password creation."});
  } else if (word == "NO_ACCOUNT") {
    consoleLine("No account found for user");
    emitFor(ev, InviteStatusMessage{message});
  } else if (word == "READY_TO_LOGIN" || word == "ALREADY_COMPLETE") {
    consoleLine("User account already complete");
    emitFor(ev, InviteStatusMessage{message});
  } else if (word == "LANDLORD_ACCOUNT") {
    consoleLine("Landlord account detected");
    emitFor(ev, InviteStatusMessage{message.empty() ? "This account belongs to a landlord and cannot be invited." : message});
  } else {
    consoleLine("Unexpected status: \"" + result.status + "\", normalized: \"" + word + "\"");
    // Shows the status as received, not the normalised word, so that its real spelling can be
    // seen; an empty one is written as EMPTY.
    emitFor(ev, InviteStatusMessage{"An unknown user status was received: " +
                                    (result.status.empty() ? std::string("EMPTY") : result.status) + "."});
  }
}

// setPassword needs only the id and the password; the email is carried for the login that follows.
QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const PasswordSetRequested& e) {
  emitFor(ev, AuthLoading{});
  consoleLine("Setting password for user: " + e.userId + ", email: " + e.email);
  const auto r = co_await c_.setPassword(e.userId, e.password);
  if (isClosed()) co_return;
  if (!r.ok()) {
    consoleLine("Password setting failed: " + r.failure().message);
    emitFor(ev, AuthError{r.failure().message});
    co_return;
  }
  consoleLine("Password set successfully, attempting login...");
  // No result state is emitted on success: the added login event carries the flow on from
  // AuthLoading. The final false leaves rememberMe off.
  add(LoginRequested{e.email, e.password, false});
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const ForgotPasswordRequested& e) {
  emitFor(ev, AuthLoading{});
  const auto r = co_await c_.forgotPassword(e.email);
  if (isClosed()) co_return;
  if (r.ok()) {
    emitFor(ev, ResetCodeSent{e.email});
  } else {
    emitFor(ev, ResetCodeFailure{r.failure().message});
  }
}

// Uses the same verification call as sign-up but asks for no account status. Success gives
// PasswordResetStepCompleted, which the reset itself emits again with the same email, so a
// listener has to know which step it is in.
QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const ResetOtpSubmitted& e) {
  emitFor(ev, AuthLoading{});
  const auto r = co_await c_.verifyEmailOtp(e.email, e.code);
  if (isClosed()) co_return;
  if (!r.ok()) {
    emitFor(ev, VerificationFailure{r.failure().message});
  } else if (!r.value()) {
    emitFor(ev, AuthError{"Verification failed: User not found."});
  } else {
    emitFor(ev, PasswordResetStepCompleted{e.email});
  }
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const PasswordResetRequested& e) {
  emitFor(ev, AuthLoading{});
  const auto r = co_await c_.resetPassword(e.email, e.newPassword);
  if (isClosed()) co_return;
  if (!r.ok()) {
    emitFor(ev, AuthError{r.failure().message});
    co_return;
  }
  // Runs only after the new password was accepted, so a refused reset leaves the remembered login
  // as it was. It awaits the store, hence the second isClosed() test.
  co_await updateRememberedPassword(e.email, e.newPassword);
  if (!isClosed()) emitFor(ev, PasswordResetStepCompleted{e.email});
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const EmailChangeRequested& e) {
  emitFor(ev, AuthLoading{});
  const auto r = co_await c_.changeEmail(e.newEmail, e.password);
  if (isClosed()) co_return;
  if (r.ok()) {
    // The value of a successful call is a text, passed on as the message of the state.
    emitFor(ev, EmailChangeCodeSent{e.newEmail, r.value()});
  } else {
    emitFor(ev, EmailChangeFailure{r.failure().message});
  }
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const EmailChangeOtpSubmitted& e) {
  emitFor(ev, AuthLoading{});
  const auto r = co_await c_.verifyEmailChangeOtp(e.email, e.code);
  if (isClosed()) co_return;
  if (!r.ok()) {
    emitFor(ev, EmailChangeFailure{r.failure().message});
    co_return;
  }
  UserModel user = r.value();
  // The returned user may lack an address. Filling in the confirmed one also guarantees that
  // user.email holds a value when it is dereferenced below.
  if (!user.email || user.email->empty()) user.email = e.email;
  // False when nobody is signed in or another user is; the session, the stored user and the
  // remembered login are then left alone, while the event below is still published.
  const bool ownAccount = c_.session->user() && c_.session->user()->userId == user.userId;
  if (ownAccount) {
    // The new address everywhere at once: the session, the stored user and a remembered login of the old one.
    const std::optional<std::string> previous = c_.session->user()->email;
    // The previous address has to be read before this call, since the session's user is replaced
    // here and the old address is needed to find the remembered login.
    c_.session->setUser(user);
    (void)co_await c_.store->saveUserData(user.toJsonText());
    if (previous) co_await moveRememberedAddress(*previous, *user.email);
    if (isClosed()) co_return;
  }
  c_.bus->publishNew<UserDataChangedEvent>(user, c_.clock->now());
  // The success state comes first and AuthSuccess last. The session is compared again because it
  // may have changed during the awaits above.
  emitFor(ev, EmailChangeSuccess{});
  // Back to the signed-in state, with the new address, for the screens that show the account.
  if (ownAccount && c_.session->user() && c_.session->user()->userId == user.userId)
    emitFor(ev, AuthSuccess(*c_.session->user()));
}

// Rewrites the remembered login only if it belongs to the old address, compared without case or
// outer blanks; another user's entry stays. Both references stay valid across the awaits because
// the caller keeps the strings in its own locals and awaits this task.
QCoro::Task<> AuthBloc::moveRememberedAddress(const std::string& from, const std::string& to) {
  const auto creds = co_await c_.store->getRememberedCredentials();
  if (!creds.ok() || !creds.value().email) co_return;
  if (lower(trimmed(*creds.value().email)) != lower(trimmed(from))) co_return;
  // The password is carried over; where only the address was remembered, an empty one is passed.
  const auto saved = co_await c_.store->saveRememberedCredentials(to, creds.value().password.value_or(""));
  // A remembered address that no longer signs in must not stay behind.
  if (!saved.ok()) (void)co_await c_.store->clearRememberedCredentials();
}

QCoro::Task<> AuthBloc::handle(const AuthEvent& ev, const PasswordChangeRequested& e) {
  std::optional<AuthSuccess> signedIn;
  // Copied before AuthLoading replaces the current state; afterwards the signed-in user could no
  // longer be read from it.
  if (const auto* s = std::get_if<AuthSuccess>(&state())) signedIn = *s;
  emitFor(ev, AuthLoading{});
  const auto r = co_await c_.changePassword(e.currentPassword, e.newPassword);
  if (isClosed()) co_return;
  if (!r.ok()) {
    emitFor(ev, AuthError{r.failure().message});
    // A refused change leaves the user signed in: the router must not read the error as a sign-out.
    if (signedIn) emitFor(ev, *signedIn);
    co_return;
  }
  // The event carries no address, so the session supplies it; without one the remembered login is
  // not touched.
  if (c_.session->user() && c_.session->user()->email) {
    co_await updateRememberedPassword(*c_.session->user()->email, e.newPassword);
  }
  if (!isClosed()) emitFor(ev, PasswordChangeSuccess{});
}

// Shared by the password reset and the password change. It does nothing when the store cannot be
// read, when no address is remembered or when the remembered one belongs to someone else.
QCoro::Task<> AuthBloc::updateRememberedPassword(const std::string& email, const std::string& newPassword) {
  const auto creds = co_await c_.store->getRememberedCredentials();
  if (!creds.ok() || !creds.value().email) co_return;
  if (lower(trimmed(*creds.value().email)) != lower(trimmed(email))) co_return;
  // Only the address is kept where the keychain cannot hold the password; nothing to update then.
  if (!creds.value().password) co_return;
  // Writes back the stored spelling of the address, not the caller's, so that only the password
  // changes.
  const auto saved = co_await c_.store->saveRememberedCredentials(*creds.value().email, newPassword);
  if (!saved.ok()) {
    // A remembered password that no longer works must not stay behind.
    (void)co_await c_.store->clearRememberedCredentials();
  }
}

// One state is spelled out by hand with just the user id, so id "u1" gives
// "AuthEmailVerifiedNeedsPassword(user: u1)"; the others go through describeValue.
std::string authStateText(const AuthState& state) {
  if (const auto* s = std::get_if<AuthEmailVerifiedNeedsPassword>(&state)) {
    return "AuthEmailVerifiedNeedsPassword(user: " + s->user.userId + ")";
  }
  return describeValue(state);
}

}  // namespace tenvora
