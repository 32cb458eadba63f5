/*
 * Decides what an exception thrown during an accounts operation means to the user. guardAuth
 * catches the exception and passes it to classifyAuthError, which picks the failure kind from the
 * exception's class and the wording from the operation. Offline texts come from
 * networkFailureText, and isNetworkFailureText recognises the same texts later, so the two have to
 * change together. No state is kept between calls.
 */
#include "features/auth/data/AuthGuard.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/foundation/AppLog.h"
#include "features/auth/data/AuthErrors.h"

namespace tenvora {
namespace {

std::string lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

constexpr std::string_view kHostNotFound = "Could not connect to the server. Please check your internet connection.";

bool authErrorIsServerFailure(AuthOperation op) {
  return op == AuthOperation::signUp || op == AuthOperation::verifyEmailOtp ||
         op == AuthOperation::resendVerificationCode || op == AuthOperation::inviteUser;
}

}  // namespace

std::string_view networkFailureText(AuthOperation op) {
  switch (op) {
    case AuthOperation::login: return "No internet connection. Please check your network and try again.";
    case AuthOperation::getCurrentUser: return "No internet connection. Could not load profile.";
    case AuthOperation::refreshSession: return "No internet connection. Could not refresh session.";
    case AuthOperation::logout: return "";
    case AuthOperation::signUp: return "No internet connection. Sign up requires an internet connection.";
    case AuthOperation::fetchTeamMembers: return "No internet connection. Could not fetch team members.";
    case AuthOperation::inviteUser: return "No internet connection. Could not invite user.";
    case AuthOperation::removeTeamMember: return "No internet connection. Could not remove member.";
    case AuthOperation::verifyEmailOtp:
    case AuthOperation::resendVerificationCode:
    case AuthOperation::checkUserStatus:
    case AuthOperation::setPassword:
    case AuthOperation::forgotPassword:
    case AuthOperation::resetPassword:
    case AuthOperation::changeEmail:
    case AuthOperation::verifyEmailChangeOtp:
    case AuthOperation::changePassword: return "No internet connection. Please try again.";
  }
  // Reached only for a value outside the enumerators, since each of them returns above.
  return "No internet connection. Please try again.";
}

bool isNetworkFailureText(std::string_view message) {
  // Logout's text is empty, so without this test an empty message could be taken for a network
  // failure if logout were ever listed below.
  if (message.empty()) return false;
  if (message == kHostNotFound) return true;
  // changePassword stands for the nine operations that share its text. An operation given a text
  // of its own has to be added here, or its offline failure will not be recognised. The comparison
  // is exact: added words or punctuation make it fail.
  for (const auto op : {AuthOperation::login, AuthOperation::getCurrentUser, AuthOperation::refreshSession,
                        AuthOperation::signUp, AuthOperation::fetchTeamMembers, AuthOperation::inviteUser,
                        AuthOperation::removeTeamMember, AuthOperation::changePassword})
    if (message == networkFailureText(op)) return true;
  return false;
}

// Rethrows the stored exception so that the handlers can sort it by type. The first matching
// handler wins, so the specific classes have to stay above std::exception.
std::optional<Failure> classifyAuthError(AuthOperation op, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const FailureError& e) {
    return e.failure();
  } catch (const StorageError& e) {
    // During a refresh a storage fault becomes a cache failure, which callers can tell apart from
    // a backend error; in other operations it is reported as a server failure.
    if (op == AuthOperation::refreshSession) {
      consoleLine(std::string("⚠️ File system error during refresh: ") + e.what());
      return Failure::cache(std::string("Local storage temporarily unavailable: ") + e.what());
    }
    return Failure::server(errorTextForm(e));
  } catch (const BackendAuthError& e) {
    if (op == AuthOperation::login) {
      // An unresolved host can also arrive as an authentication error at sign-in. Case is ignored,
      // so "Failed host lookup: x" matches and becomes a network failure.
      if (lower(e.what()).find("failed host lookup") != std::string::npos) {
        return Failure::network(std::string(kHostNotFound));
      }
      return Failure::server(e.what());
    }
    if (authErrorIsServerFailure(op)) return Failure::server(e.what());
    return Failure::server(errorTextForm(e));
  } catch (const AuthNetworkError&) {
    // None tells the guard to report success, so logging out offline does not fail.
    if (op == AuthOperation::logout) return std::nullopt;
    return Failure::network(std::string(networkFailureText(op)));
  } catch (const std::exception& e) {
    return Failure::server(errorTextForm(e));
  } catch (...) {
    return Failure::server("Unknown error");
  }
}

}  // namespace tenvora
