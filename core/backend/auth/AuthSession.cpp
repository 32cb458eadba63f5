/*
 * Turns the auth service's JSON into a session and its user, and gives none as soon as a part the
 * session depends on is missing.
 */
#include "core/backend/auth/AuthSession.h"

namespace tenvora {
namespace {
std::string text(const Json& j, const char* key) {
  // A missing key, a null and a non-string value all read as empty, so the callers need only one
  // test.
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::optional<AuthUser> AuthUser::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  AuthUser u;
  u.id = text(json, "id");
  if (u.id.empty()) return std::nullopt;
  u.email = text(json, "email");
  if (auto c = text(json, "email_confirmed_at"); !c.empty()) u.emailConfirmedAt = c;
  if (auto it = json.find("user_metadata"); it != json.end() && it->is_object()) u.userMetadata = *it;
  return u;
}

std::optional<AuthSession> AuthSession::fromJson(const Json& json, std::int64_t nowSeconds) {
  if (!json.is_object()) return std::nullopt;
  AuthSession s;
  s.accessToken = text(json, "access_token");
  s.refreshToken = text(json, "refresh_token");
  if (s.accessToken.empty() || s.refreshToken.empty()) return std::nullopt;
  // An absolute expires_at wins; otherwise the lifetime counts from nowSeconds, so 1000 with
  // expires_in 3600 gives 4600. With neither, expiresAt stays 0 and the session counts as expired.
  if (auto it = json.find("expires_at"); it != json.end() && it->is_number_integer()) {
    s.expiresAt = it->get<std::int64_t>();
  } else if (auto in = json.find("expires_in"); in != json.end() && in->is_number()) {
    s.expiresAt = nowSeconds + in->get<std::int64_t>();
  }
  auto user = AuthUser::fromJson(json.value("user", Json()));
  if (!user) return std::nullopt;
  s.user = std::move(*user);
  return s;
}

}  // namespace tenvora
