/*
 * Splits object paths at slashes and holds each segment to one rule, whether the path arrives as
 * plain text or inside a percent-encoded URL. Encoded text is decoded before the rule is applied,
 * so an escaped slash or dot is judged as the character it stands for. storageObjectOfUrl strips
 * endpoint, query and fragment, then reads route and bucket from the decoded segments. One refused
 * segment refuses the whole path.
 */
#include "core/backend/storage/ObjectPath.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace tenvora {
namespace {
bool safeSegment(std::string_view s) {
  if (s.empty() || s == "." || s == "..") return false;
  // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and count as
  // control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '/') return false;
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool isSafeObjectPath(std::string_view path) {
  if (path.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t end = path.find('/', start);
    if (!safeSegment(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)))
      return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::optional<std::string> decodeSafeSegment(std::string_view encoded) {
  std::string out;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out += encoded[i];
      continue;
    }
    if (i + 2 >= encoded.size()) return std::nullopt;
    const int a = hexValue(encoded[i + 1]), b = hexValue(encoded[i + 2]);
    if (a < 0 || b < 0) return std::nullopt;  // a stray "%" is not a form we would have written
    // "%2F" gives 2 * 16 + 15 = 47, a slash, which the check after the loop refuses.
    out += static_cast<char>(a * 16 + b);
    i += 2;
  }
  if (!safeSegment(out)) return std::nullopt;
  return out;
}

std::optional<std::vector<std::string>> decodeSafeSegments(std::string_view encodedPath) {
  std::vector<std::string> segments;
  // "<=" gives "a/" a last, empty segment, which is refused, as is an empty path.
  for (std::size_t start = 0; start <= encodedPath.size();) {
    const std::size_t end = std::min(encodedPath.find('/', start), encodedPath.size());
    auto segment = decodeSafeSegment(encodedPath.substr(start, end - start));
    if (!segment) return std::nullopt;
    segments.push_back(std::move(*segment));
    start = end + 1;
  }
  return segments;
}

std::optional<StorageObjectOfUrl> storageObjectOfUrl(std::string_view url, std::string_view storageEndpoint) {
  // The slash must follow directly, or a longer host name that begins with the endpoint would
  // match.
  if (storageEndpoint.empty() || url.size() <= storageEndpoint.size() + 1 ||
      url.substr(0, storageEndpoint.size()) != storageEndpoint || url[storageEndpoint.size()] != '/')
    return std::nullopt;
  std::string_view rest = url.substr(storageEndpoint.size() + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.find('\\') != std::string_view::npos) return std::nullopt;
  auto segments = decodeSafeSegments(rest);
  if (!segments || segments->size() < 3 || segments->front() != "object") return std::nullopt;
  std::size_t at = 1;
  const std::string& route = (*segments)[1];
  // "object/photos/a.png" has its bucket at 1, "object/public/photos/a.png" at 2.
  if (route == "public" || route == "sign" || route == "authenticated") at = 2;
  if (segments->size() < at + 2) return std::nullopt;
  StorageObjectOfUrl out{(*segments)[at], {}};
  out.segments.assign(std::make_move_iterator(segments->begin() + static_cast<std::ptrdiff_t>(at) + 1),
                      std::make_move_iterator(segments->end()));
  return out;
}

}  // namespace tenvora
