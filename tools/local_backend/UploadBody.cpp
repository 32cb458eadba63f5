/*
 * Turns an upload request into bytes, a content type and a cache-control value, or into an error
 * text. A body that is not multipart/form-data is taken whole, with the request's own headers. A
 * form is cut at its boundary by partsOf, and parameter() reads each part's disposition to find
 * the file and the cacheControl field. The parts are views into the request body, which must
 * outlive them; the file's bytes are copied only into the result.
 */
#include "tools/local_backend/UploadBody.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace tenvora::local {
namespace {
constexpr auto kDefaultType = "application/octet-stream";

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values, so each character passes through unsigned char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The parameter of a header value such as `form-data; name="x"; filename="y"` or `...; boundary=z`.
std::optional<std::string> parameter(std::string_view value, std::string_view name) {
  const auto blank = [&](size_t i) { return i < value.size() && (value[i] == ' ' || value[i] == '\t'); };
  size_t i = value.find(';');
  while (i != std::string_view::npos) {
    ++i;
    while (blank(i)) ++i;
    size_t end = i;
    while (end < value.size() && value[end] != '=' && value[end] != ';') ++end;
    const std::string key = lower(trim(value.substr(i, end - i)));
    std::string text;
    i = end;
    if (i < value.size() && value[i] == '=') {
      ++i;
      while (blank(i)) ++i;
      if (i < value.size() && value[i] == '"') {
        // A backslash makes the next character literal, so "a\"b" yields a"b. The loop stops on
        // the closing quote, and the search for the next parameter starts there, so a semicolon
        // inside the quotes does not split the value.
        for (++i; i < value.size() && value[i] != '"'; ++i) {
          if (value[i] == '\\' && i + 1 < value.size()) ++i;
          text += value[i];
        }
      } else {
        end = std::min(value.find(';', i), value.size());
        text = std::string(trim(value.substr(i, end - i)));
      }
    }
    // The key has been lowered but name has not, so callers must pass name in lower case.
    if (key == name) return text;
    i = i < value.size() ? value.find(';', i) : std::string_view::npos;
  }
  return std::nullopt;
}

struct Part {
  std::string disposition, contentType;
  std::string_view body;
};

// The parts between the boundaries; none when the closing boundary is missing or a part has no head.
std::optional<std::vector<Part>> partsOf(std::string_view body, const std::string& boundary) {
  const std::string open = "--" + boundary;
  const std::string between = "\r\n" + open;
  size_t at = body.rfind(open, 0) == 0 ? 0 : body.find(between);
  if (at == std::string_view::npos) return std::nullopt;
  at += at == 0 ? open.size() : between.size();
  std::vector<Part> parts;
  while (true) {
    if (body.substr(at, 2) == "--") return parts;
    // After a boundary only "--" or a line break may follow. With boundary "b", a line "--bc"
    // makes the whole body invalid instead of being taken as content.
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    const size_t headEnd = body.find("\r\n\r\n", at);
    // next points at the line break before the boundary. That break belongs to the boundary, so
    // the file's bytes end in front of it.
    const size_t next = body.find(between, at);
    if (next == std::string_view::npos) return std::nullopt;
    Part part;
    size_t contentStart = next;
    // A blank line found beyond next belongs to a later part and must not end this part's head.
    if (headEnd != std::string_view::npos && headEnd + 2 <= next) {
      std::string_view head = body.substr(at, headEnd - at);
      while (!head.empty()) {
        const size_t eol = std::min(head.find("\r\n"), head.size());
        const std::string_view line = head.substr(0, eol);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
          const std::string name = lower(trim(line.substr(0, colon)));
          const std::string value(trim(line.substr(colon + 1)));
          if (name == "content-disposition") part.disposition = value;
          if (name == "content-type") part.contentType = value;
        }
        head.remove_prefix(std::min(eol + 2, head.size()));
      }
      contentStart = headEnd + 4;
    } else if (body.substr(at, 2) == "\r\n") {
      contentStart = at + 2;  // a part without headers
    } else {
      return std::nullopt;
    }
    // For an empty body the blank line's second break is also the one that opens the next
    // boundary: contentStart is then next + 2, and the subtraction would wrap around without this
    // test.
    part.body = contentStart <= next ? body.substr(contentStart, next - contentStart) : std::string_view();
    parts.push_back(part);
    at = next + between.size();
  }
}
}  // namespace

bool isHeaderValue(std::string_view text) {
  // Tab is refused along with the other control characters, while bytes from 0x80 up pass.
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

namespace {
// The stored type and cache control are sent back as header values: a line break or other control character
// in either would add headers to every public read of the object.
UploadBody checked(UploadBody upload) {
  if (!isHeaderValue(upload.contentType)) return {{}, {}, {}, "Invalid Content-Type: control characters"};
  if (!isHeaderValue(upload.cacheControl)) return {{}, {}, {}, "Invalid cache control: control characters"};
  return upload;
}
}  // namespace

UploadBody readUploadBody(const ServerRequest& request) {
  const std::string type = request.header("content-type");
  if (lower(type).rfind("multipart/form-data", 0) != 0) {
    const std::string cache = request.header("cache-control");
    return checked({request.body, type.empty() ? kDefaultType : type, cache.empty() ? "no-cache" : cache, {}});
  }
  const auto boundary = parameter(type, "boundary");
  UploadBody refused;
  refused.error = "Invalid multipart form data";
  // An empty boundary would make any "--" at the start of a line a separator.
  if (!boundary || boundary->empty() || boundary->size() > 200) return refused;
  const auto parts = partsOf(request.body, *boundary);
  if (!parts) return refused;
  const Part* file = nullptr;
  std::optional<std::string> cacheSeconds;
  for (const auto& p : *parts) {
    if (lower(p.disposition).rfind("form-data", 0) != 0) continue;
    // The first part with a filename is the file, and later ones do not replace it. If
    // cacheControl is sent more than once, the last value counts.
    if (!file && parameter(p.disposition, "filename")) {
      file = &p;
    } else if (parameter(p.disposition, "name") == "cacheControl") {
      cacheSeconds = std::string(p.body);
    }
  }
  if (!file) {
    refused.error = "No file part in the form data";
    return refused;
  }
  // A field of "3600" becomes "max-age=3600"; an absent or empty one becomes "no-cache".
  const std::string cache = cacheSeconds && !cacheSeconds->empty() ? "max-age=" + *cacheSeconds : "no-cache";
  return checked({std::string(file->body), file->contentType.empty() ? kDefaultType : file->contentType, cache, {}});
}

}  // namespace tenvora::local
