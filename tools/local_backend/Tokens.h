#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/Json.h"

namespace tenvora::local {

std::string base64Url(const std::string& bytes);
std::optional<std::string> fromBase64Url(const std::string& text);
// Random bytes from the system source.
std::string randomBytes(int count);
// Random text of URL-safe characters.
std::string randomToken(int bytes = 32);
// A random number of `digits` decimal digits (leading zeros kept).
std::string randomDigits(int digits);
// A random password of letters and digits.
std::string randomPassword(int length = 16);
std::string sha256Hex(const std::string& text);
// PBKDF2-SHA256 of password and salt, hex.
std::string passwordHash(const std::string& password, const std::string& salt);
bool constantTimeEqual(const std::string& a, const std::string& b);

// HS256 web tokens.
std::string signJwt(const Json& claims, const std::string& secret);
// The claims of a token with a valid signature, or none. Expiry is the caller's check.
std::optional<Json> verifyJwt(const std::string& token, const std::string& secret);

}  // namespace tenvora::local
