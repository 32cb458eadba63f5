/*
 * Header lookup and editing shared by requests and responses, on a list that keeps its order and
 * may repeat a name.
 */
#include "core/backend/http/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace tenvora {
namespace {
bool sameName(std::string_view a, std::string_view b) {
  // Sizes are compared first, because std::equal would otherwise read past a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast matters: tolower is undefined for negative char values.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return v;
  return std::nullopt;
}
}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const { return findHeader(headers, name); }

// Removing first drops other spellings too: setting "Accept" replaces "accept" and puts the new
// entry last.
void HttpRequest::setHeader(const std::string& name, std::string value) {
  removeHeader(name);
  headers.emplace_back(name, std::move(value));
}

void HttpRequest::removeHeader(std::string_view name) {
  std::erase_if(headers, [&](const auto& h) { return sameName(h.first, name); });
}

std::optional<std::string> HttpResponse::header(std::string_view name) const { return findHeader(headers, name); }

}  // namespace tenvora
