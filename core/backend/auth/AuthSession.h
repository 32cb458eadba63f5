#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/Json.h"

namespace tenvora {

// The signed-in account as the auth service describes it.
struct AuthUser {
  std::string id;
  std::string email;
  std::optional<std::string> emailConfirmedAt;  // none while the address is unconfirmed
  Json userMetadata = Json::object();

  static std::optional<AuthUser> fromJson(const Json& json);
  bool operator==(const AuthUser&) const = default;
};

// A backend session: the tokens and the account. Tokens are secrets: never log them.
struct AuthSession {
  std::string accessToken;
  std::string refreshToken;
  std::int64_t expiresAt = 0;  // seconds since the Unix epoch
  AuthUser user;

  // Reads the token endpoint's answer; none when a token or the user is missing.
  static std::optional<AuthSession> fromJson(const Json& json, std::int64_t nowSeconds);
  bool isExpired(std::int64_t nowSeconds) const { return expiresAt <= nowSeconds; }
  bool operator==(const AuthSession&) const = default;
};

}  // namespace tenvora
