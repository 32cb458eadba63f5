/*
 * Turns buckets and paths into HTTP requests to the storage service, and its answers into results
 * or a BackendError. Each transfer checks its paths first, builds the request with the shared
 * headers, then awaits the HTTP client. objectOfUrl goes the other way, from a URL back to bucket
 * and path.
 */
#include "core/backend/storage/StorageClient.h"

#include <algorithm>

#include "core/backend/storage/ObjectPath.h"
#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {
// What the storage service answers for such a path, without asking it.
BackendError unsafePath(const std::string& bucket, const std::string& path) {
  appLog("Storage: refused to send the unsafe object path " + bucket + "/" + path, LogLevel::warning);
  BackendError e;
  e.kind = BackendErrorKind::http;
  e.status = 400;
  e.code = "InvalidKey";
  e.message = "Invalid key: " + path;
  return e;
}
}  // namespace

// Encodes the text between slashes and copies the slashes themselves, so they remain separators.
// The last segment has no slash after it and is added by the return.
std::string encodeObjectPath(const std::string& path) {
  std::string out, segment;
  for (char c : path) {
    if (c == '/') {
      out += percentEncode(segment) + '/';
      segment.clear();
    } else {
      segment += c;
    }
  }
  return out + percentEncode(segment);
}

StorageClient::StorageClient(BackendConfig config, std::shared_ptr<HttpClient> http, AccessTokenProvider token)
    : config_(std::move(config)), http_(std::move(http)), token_(std::move(token)) {}

HttpRequest StorageClient::request(std::string method, std::string url, std::chrono::milliseconds timeout) const {
  HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  r.timeout = timeout;
  // The provider is asked again for each request, so batches of one removal may carry different
  // tokens. Without a provider the request is built with no token.
  setBackendHeaders(r, config_, token_ ? token_() : std::nullopt);
  return r;
}

// Does not check the path: upload and download do that before they call it.
std::string StorageClient::objectUrl(const std::string& bucket, const std::string& path) const {
  return config_.storageUrl() + "/object/" + percentEncode(bucket) + "/" + encodeObjectPath(path);
}

std::string StorageClient::publicUrl(const std::string& bucket, const std::string& path) const {
  return config_.storageUrl() + "/object/public/" + percentEncode(bucket) + "/" + encodeObjectPath(path);
}

std::optional<StorageClient::ObjectRef> StorageClient::objectOfUrl(std::string_view url) const {
  const auto object = storageObjectOfUrl(url, config_.storageUrl());
  if (!object) return std::nullopt;
  ObjectRef ref{object->bucket, {}};
  // The segments are already decoded and contain no slash, so the joined path splits back into the
  // same ones. It is plain text, ready for upload or download, which encode it once.
  for (const auto& segment : object->segments) ref.path += (ref.path.empty() ? "" : "/") + segment;
  return ref;
}

// The arguments are taken by value because the coroutine still needs them after it suspends, when
// references to the caller's strings could dangle.
QCoro::Task<BackendResult<std::string>> StorageClient::upload(std::string bucket, std::string path, std::string bytes,
                                                              UploadOptions options) {
  if (!isSafeObjectPath(path)) co_return unsafePath(bucket, path);
  HttpRequest r = request("POST", objectUrl(bucket, path), options.timeout);
  r.setHeader("Content-Type", options.contentType.empty() ? "application/octet-stream" : options.contentType);
  r.setHeader("Cache-Control", "max-age=" + options.cacheControl);
  r.setHeader("x-upsert", options.upsert ? "true" : "false");
  r.body = std::move(bytes);
  const HttpResponse response = co_await http_->send(std::move(r));
  if (!response.success()) co_return BackendError::fromFailedResponse(response);
  // With exceptions off, a malformed body becomes a discarded value, which is no object. The
  // upload has succeeded by then, so the key is built from bucket and path instead of reporting an
  // error.
  const Json body = Json::parse(response.body, nullptr, false);
  if (body.is_object() && body.contains("Key") && body["Key"].is_string()) co_return body["Key"].get<std::string>();
  co_return bucket + "/" + path;
}

QCoro::Task<BackendResult<std::string>> StorageClient::download(std::string bucket, std::string path,
                                                                std::chrono::milliseconds timeout,
                                                                std::shared_ptr<CancelToken> cancel) {
  if (!isSafeObjectPath(path)) co_return unsafePath(bucket, path);
  HttpRequest r = request("GET", objectUrl(bucket, path), timeout);
  r.cancel = std::move(cancel);
  const HttpResponse response = co_await http_->send(std::move(r));
  if (!response.success()) co_return BackendError::fromFailedResponse(response);
  co_return response.body;
}

QCoro::Task<BackendResult<Json>> StorageClient::remove(std::string bucket, std::vector<std::string> paths,
                                                       std::chrono::milliseconds timeout) {
  // Refused paths are dropped one by one and the others are still removed. unsafePath is called
  // here just for its log line.
  std::vector<std::string> safe;
  for (auto& p : paths) {
    if (isSafeObjectPath(p)) safe.push_back(std::move(p));
    else (void)unsafePath(bucket, p);
  }
  // With nothing left to remove, no request is sent and the answer is an empty list, not an error.
  if (safe.empty()) co_return Json::array();
  Json removed = Json::array();
  // 2500 paths go out as 1000, 1000 and 500, one request after the other.
  for (size_t start = 0; start < safe.size(); start += kMaxPathsPerRemoval) {
    const auto from = safe.begin() + static_cast<std::ptrdiff_t>(start);
    const std::vector<std::string> chunk(from, from + static_cast<std::ptrdiff_t>(
                                                          std::min(kMaxPathsPerRemoval, safe.size() - start)));
    HttpRequest r = request("DELETE", config_.storageUrl() + "/object/" + percentEncode(bucket), timeout);
    r.setHeader("Content-Type", "application/json");
    r.body = Json{{"prefixes", chunk}}.dump();
    const HttpResponse response = co_await http_->send(std::move(r));
    // The first failed batch ends the loop: later batches are not sent, and the error replaces the
    // list gathered so far.
    if (!response.success()) co_return BackendError::fromFailedResponse(response);
    Json body = Json::parse(response.body, nullptr, false);
    // A successful answer that is not an array adds nothing to the list and is not an error.
    if (body.is_array())
      for (auto& item : body) removed.push_back(std::move(item));
  }
  co_return removed;
}

}  // namespace tenvora
