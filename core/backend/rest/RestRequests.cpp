/*
 * Builds complete requests without sending them, so they can be stored and sent later. Each
 * builder starts from a common base with method, URL, timeout and the anonymous key, then adds the
 * headers for the wanted answer and, where there is one, a JSON body. The same header function
 * serves again at sending time, when RestClient puts the session's token in place of the anonymous
 * key.
 */
#include "core/backend/rest/RestRequests.h"

#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {
constexpr const char* kObjectMediaType = "application/vnd.pgrst.object+json";

// Text read from a damaged local row may not be UTF-8, which JSON cannot carry. Such bytes go as
// U+FFFD: the request failing instead would hold up every row sent with it, at every backup.
std::string bodyText(const Json& value) {
  try {
    // The default dump throws on invalid UTF-8, so the replacing pass runs only for a damaged
    // text.
    return value.dump();
  } catch (const Json::type_error&) {
    appLog("⚠️ A request body held text that is not UTF-8; its invalid bytes were replaced", LogLevel::warning);
    // An indent of -1 keeps the compact form that the plain dump gives.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

HttpRequest baseRequest(const BackendConfig& config, std::string method, std::string url,
                        std::chrono::milliseconds timeout) {
  HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  r.timeout = timeout;
  setBackendHeaders(r, config, std::nullopt);
  return r;
}

// For one object the media type itself carries the demand, so the backend refuses any other number
// of rows.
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
  // An empty token counts as none; otherwise the header would be "Bearer " with nothing after it.
  request.setHeader("Authorization", "Bearer " + (accessToken && !accessToken->empty() ? *accessToken : config.anonKey));
}

HttpRequest buildSelectRequest(const BackendConfig& config, const RestQuery& query, ReadShape shape) {
  HttpRequest r = baseRequest(config, "GET", query.url(config, true), query.requestTimeout());
  setShape(r, shape);
  // Without this preference the backend puts "*" in place of the total, and RestClient::selectPage
  // then reports no count.
  if (query.countsRows()) r.setHeader("Prefer", "count=exact");
  return r;
}

HttpRequest buildUpsertRequest(const BackendConfig& config, const RestQuery& target, const Json& rows,
                               const UpsertOptions& options) {
  // The conflict columns are appended by hand, so the separator depends on the target:
  // "?on_conflict=id" without filters or columns, "&on_conflict=id" after them.
  std::string url = target.url(config, false);
  if (!options.onConflict.empty())
    url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("on_conflict=") + percentEncode(options.onConflict);
  HttpRequest r = baseRequest(config, "POST", std::move(url), target.requestTimeout());
  r.setHeader("Content-Type", "application/json");
  // Both preferences share one header, for example "resolution=merge-duplicates,return=minimal".
  r.setHeader("Prefer", std::string(options.ignoreDuplicates ? "resolution=ignore-duplicates" : "resolution=merge-duplicates") +
                            "," + returnPreference(options.returning));
  setShape(r, ReadShape::list);
  r.body = bodyText(rows);
  return r;
}

HttpRequest buildUpdateRequest(const BackendConfig& config, const RestQuery& target, const Json& values,
                               Returning returning, ReadShape shape) {
  // The filters in the URL are all that selects the rows, so a target without filters addresses
  // the whole table.
  HttpRequest r = baseRequest(config, "PATCH", target.url(config, false), target.requestTimeout());
  r.setHeader("Content-Type", "application/json");
  r.setHeader("Prefer", returnPreference(returning));
  setShape(r, shape);
  r.body = bodyText(values);
  return r;
}

HttpRequest buildDeleteRequest(const BackendConfig& config, const RestQuery& target, Returning returning) {
  // As with an update, only the target's filters limit what is deleted, so callers must set them
  // before building the request.
  HttpRequest r = baseRequest(config, "DELETE", target.url(config, false), target.requestTimeout());
  r.setHeader("Prefer", returnPreference(returning));
  setShape(r, ReadShape::list);
  return r;
}

HttpRequest buildRpcRequest(const BackendConfig& config, const std::string& function, const Json& params,
                            ReadShape shape, std::chrono::milliseconds timeout) {
  // The name is encoded as one path segment, so a slash in it cannot lead to another path. The
  // timeout comes as an argument because there is no query to take it from.
  HttpRequest r = baseRequest(config, "POST", config.restUrl() + "/rpc/" + percentEncode(function), timeout);
  r.setHeader("Content-Type", "application/json");
  setShape(r, shape);
  // Null parameters are sent as {}, so a function without arguments still gets a JSON object.
  r.body = bodyText(params.is_null() ? Json::object() : params);
  return r;
}

}  // namespace tenvora
