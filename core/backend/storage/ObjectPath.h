#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tenvora {

// An object path that stays inside its folder: not empty, no empty, "." or ".." segment, no backslash
// or control character. Paths that come from stored or backend text are checked before they are sent.
bool isSafeObjectPath(std::string_view path);

// The decoded text of one percent-encoded URL path segment, when it is a safe object path segment (a "%2F"
// that would split it, a "%5C", "%2E%2E" or an empty segment are not).
std::optional<std::string> decodeSafeSegment(std::string_view encoded);

}  // namespace tenvora
