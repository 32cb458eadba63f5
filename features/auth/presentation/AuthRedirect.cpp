/*
 * Decides where the router sends a user, from the auth state and the requested path. A blocked
 * user is handled first, then the paths that are left alone, then decided() judges the state. If
 * it reaches no verdict, the start-up check runs once and the new state is judged with afterCheck
 * set, which forces a verdict.
 */
#include "features/auth/presentation/AuthRedirect.h"

#include <QByteArray>

#include <array>

#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {

constexpr std::array<const char*, 10> kPublicLocations{"/login",           "/signup",         "/privacy-policy",
                                                       "/terms-service",   "/create-password", "/email-verification",
                                                       "/accept-invite",   "/forgot-password", "/reset-password",
                                                       "/blocked"};

// The verdict for a decided state; none when the state is not decided.
std::optional<std::optional<std::string>> decided(const AuthState& s, const std::string& path, bool afterCheck) {
  // The two optionals mean different things: an empty outer one is "not decided", while a filled
  // outer one around an empty inner one is "stay here".
  const bool isPublic = isPublicLocation(path);
  if (std::holds_alternative<AuthSessionExpired>(s)) {
    if (isPublic) return std::optional<std::string>();
    consoleLine(afterCheck ? "Session expired after auth check, redirecting to login"
                           : "Session expired, redirecting to login from protected route: " + path);
    return std::optional<std::string>("/login");
  }
  if (std::holds_alternative<AuthSuccess>(s)) {
    // The legal pages stay open to a signed-in user; any other public page, "/blocked" included,
    // leads home.
    if (isPublic && path != "/privacy-policy" && path != "/terms-service") {
      consoleLine("User authenticated, redirecting from public route to: /home");
      return std::optional<std::string>("/home");
    }
    return std::optional<std::string>();
  }
  // After the check, a state that is still undecided, such as AuthLoading, counts as signed out.
  if (std::holds_alternative<AuthUnauthenticated>(s) || std::holds_alternative<AuthError>(s) || afterCheck) {
    if (isPublic) return std::optional<std::string>();
    consoleLine("User not authenticated, redirecting to login from: " + path);
    return std::optional<std::string>("/login");
  }
  return std::nullopt;
}

}  // namespace

bool isPublicLocation(const std::string& path) {
  // Whole paths are compared: "/login" matches, "/login/" does not.
  for (const char* p : kPublicLocations)
    if (path == p) return true;
  return false;
}

std::string blockedLocation(const std::string& reason) {
  // Encoding keeps characters such as "&" from ending the value early: "a & b" becomes
  // "a%20%26%20b".
  return "/blocked?message=" + QByteArray::fromStdString(reason).toPercentEncoding().toStdString();
}

QCoro::Task<std::optional<std::string>> authRedirect(std::shared_ptr<AuthBloc> bloc, std::string path) {
  // Both lambdas share ownership of the bloc, so it outlives the awaited check.
  AuthGuardSource source{[bloc] { return bloc->state(); }, [bloc] { return bloc->checkAuthStatus(); }};
  co_return co_await authRedirect(std::move(source), std::move(path));
}

QCoro::Task<std::optional<std::string>> authRedirect(AuthGuardSource source, std::string path) {
  const AuthState s = source.state();
  // Tested before the path exceptions below, so a blocked user is also moved off "/splash". On
  // "/blocked" itself the answer is to stay, which prevents a redirect loop.
  if (const auto* blocked = std::get_if<AuthBlocked>(&s)) {
    if (path == "/blocked") co_return std::nullopt;
    consoleLine("User is blocked. Redirecting to blocked screen.");
    co_return blockedLocation(blocked->reason);
  }
  // Must come before decided(), which would send a signed-out user from "/splash" to "/login" and
  // a signed-in one from "/create-password" to "/home".
  if (path == "/splash" || path == "/create-password") co_return std::nullopt;
  if (auto verdict = decided(s, path, false)) co_return *verdict;

  consoleLine("Auth state is indeterminate, checking auth status...");
  co_await source.checkAuthStatus();
  // Read afresh, since s is a copy from before the check.
  const AuthState s2 = source.state();
  if (const auto* blocked = std::get_if<AuthBlocked>(&s2)) {
    if (path == "/blocked") co_return std::nullopt;
    consoleLine("User became blocked after auth check — redirecting to blocked screen.");
    co_return blockedLocation(blocked->reason);
  }
  // With afterCheck true, decided() always returns a filled outer optional; this dereference
  // depends on it.
  co_return *decided(s2, path, true);
}

}  // namespace tenvora
