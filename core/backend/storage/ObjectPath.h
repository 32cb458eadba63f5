#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvora {

// An object path that stays inside its folder: not empty, no empty, "." or ".." segment, no backslash
// or control character. Paths that come from stored or backend text are checked before they are sent.
bool isSafeObjectPath(std::string_view path);

// The decoded text of one percent-encoded URL path segment, when it is a safe object path segment (a "%2F"
// that would split it, a "%5C", "%2E%2E" or an empty segment are not).
std::optional<std::string> decodeSafeSegment(std::string_view encoded);
// The decoded segments of a percent-encoded "/"-separated path, when every one is safe (decodeSafeSegment).
std::optional<std::vector<std::string>> decodeSafeSegments(std::string_view encodedPath);

// The bucket and decoded path segments an URL of our storage names, in any of its routes
// ("<endpoint>/object/<bucket>/…", "…/object/public|sign|authenticated/<bucket>/…"). A query or fragment
// names the same object. Nothing for another host, another route or a path that is not safe.
struct StorageObjectOfUrl {
  std::string bucket;
  std::vector<std::string> segments;
};
std::optional<StorageObjectOfUrl> storageObjectOfUrl(std::string_view url, std::string_view storageEndpoint);

}  // namespace tenvora
