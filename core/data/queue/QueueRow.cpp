/*
 * Turns request headers into the JSON text a queue row stores, leaving credentials out, and
 * rebuilds a request from such a row.
 */
#include "core/data/queue/QueueRow.h"

#include <algorithm>
#include <cctype>

namespace tenvora {
namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}
}  // namespace

bool isCredentialHeader(std::string_view name) {
  const std::string n = lower(name);
  return n == "authorization" || n == "apikey" || n == "cookie" || n == "proxy-authorization";
}

std::string storedHeadersJson(const HttpHeaders& headers) {
  Json object = Json::object();
  for (const auto& [name, value] : headers)
    if (!isCredentialHeader(name)) object[name] = value;
  return object.dump();
}

HttpRequest requestFromRow(const QueueRow& row) {
  HttpRequest request;
  request.method = row.requestMethod;
  request.url = row.url;
  if (row.headers) {
    // Parsing without exceptions gives a discarded value for malformed text, which is no object,
    // so the request then simply has no headers.
    const Json object = Json::parse(*row.headers, nullptr, false);
    if (object.is_object())
      for (const auto& [name, value] : object.items())
        if (value.is_string()) request.headers.emplace_back(name, value.get<std::string>());
  }
  if (row.body) request.body = *row.body;
  return request;
}

}  // namespace tenvora
