#include "core/backend/rest/RestRequests.h"

namespace tenvora {
namespace {
constexpr const char* kObjectMediaType = "application/vnd.pgrst.object+json";

HttpRequest baseRequest(const BackendConfig& config, std::string method, std::string url,
                        std::chrono::milliseconds timeout) {
  HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  r.timeout = timeout;
  setBackendHeaders(r, config, std::nullopt);
  return r;
}

void setShape(HttpRequest& r, ReadShape shape) {
  r.setHeader("Accept", shape == ReadShape::singleObject ? kObjectMediaType : "application/json");
}

std::string returnPreference(Returning returning) {
  return returning == Returning::representation ? "return=representation" : "return=minimal";
}
}  // namespace

void setBackendHeaders(HttpRequest& request, const BackendConfig& config,
                       const std::optional<std::string>& accessToken) {
  request.setHeader("apikey", config.anonKey);
  request.setHeader("Authorization", "Bearer " + (accessToken && !accessToken->empty() ? *accessToken : config.anonKey));
}

HttpRequest buildSelectRequest(const BackendConfig& config, const RestQuery& query, ReadShape shape) {
  HttpRequest r = baseRequest(config, "GET", query.url(config, true), query.requestTimeout());
  setShape(r, shape);
  return r;
}

HttpRequest buildUpsertRequest(const BackendConfig& config, const RestQuery& target, const Json& rows,
                               const UpsertOptions& options) {
  std::string url = target.url(config, false);
  if (!options.onConflict.empty())
    url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("on_conflict=") + percentEncode(options.onConflict);
  HttpRequest r = baseRequest(config, "POST", std::move(url), target.requestTimeout());
  r.setHeader("Content-Type", "application/json");
  r.setHeader("Prefer", std::string(options.ignoreDuplicates ? "resolution=ignore-duplicates" : "resolution=merge-duplicates") +
                            "," + returnPreference(options.returning));
  setShape(r, ReadShape::list);
  r.body = rows.dump();
  return r;
}

HttpRequest buildUpdateRequest(const BackendConfig& config, const RestQuery& target, const Json& values,
                               Returning returning, ReadShape shape) {
  HttpRequest r = baseRequest(config, "PATCH", target.url(config, false), target.requestTimeout());
  r.setHeader("Content-Type", "application/json");
  r.setHeader("Prefer", returnPreference(returning));
  setShape(r, shape);
  r.body = values.dump();
  return r;
}

HttpRequest buildDeleteRequest(const BackendConfig& config, const RestQuery& target, Returning returning) {
  HttpRequest r = baseRequest(config, "DELETE", target.url(config, false), target.requestTimeout());
  r.setHeader("Prefer", returnPreference(returning));
  setShape(r, ReadShape::list);
  return r;
}

HttpRequest buildRpcRequest(const BackendConfig& config, const std::string& function, const Json& params,
                            ReadShape shape, std::chrono::milliseconds timeout) {
  HttpRequest r = baseRequest(config, "POST", config.restUrl() + "/rpc/" + percentEncode(function), timeout);
  r.setHeader("Content-Type", "application/json");
  setShape(r, shape);
  r.body = (params.is_null() ? Json::object() : params).dump();
  return r;
}

}  // namespace tenvora
