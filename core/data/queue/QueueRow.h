#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/backend/http/HttpClient.h"
#include "core/foundation/Json.h"

namespace tenvora {

// One row of HttpJobs. `userId` is the account that made the write; none for rows of an older layout.
struct QueueRow {
  std::int64_t id = 0;
  std::int64_t attempts = 1;
  std::optional<std::string> body;
  std::optional<std::string> encoding;
  std::optional<std::string> headers;  // JSON object text
  std::int64_t locked = 0;
  std::string requestMethod;
  std::int64_t updatedAt = 0;
  std::string url;
  std::int64_t createdAt = 0;
  std::optional<std::string> userId;

  bool operator==(const QueueRow&) const = default;
};

// The request a row was recorded from: method, URL, headers, body.
HttpRequest requestFromRow(const QueueRow& row);

// Headers as stored in a row: JSON object text, without credentials (the conditional client adds its own).
std::string storedHeadersJson(const HttpHeaders& headers);
bool isCredentialHeader(std::string_view name);

}  // namespace tenvora
