#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend/BackendResult.h"
#include "core/backend/http/HttpClient.h"
#include "core/backend/rest/RestClient.h"

namespace tenvora {

struct UploadOptions {
  std::string contentType;          // none given: "application/octet-stream"
  std::string cacheControl = "3600";
  bool upsert = true;               // overwrite an object of the same path
  std::chrono::milliseconds timeout = kDefaultBackendTimeout;
};

inline constexpr std::size_t kMaxPathsPerRemoval = 1000;

// File storage buckets: upload, download, removal and public addresses. A path with an empty, "." or ".."
// segment, a backslash or a control character is never sent: upload and download answer the storage
// service's 400 "InvalidKey", and removal leaves such paths out (with a log line).
class StorageClient {
 public:
  StorageClient(BackendConfig config, std::shared_ptr<HttpClient> http, AccessTokenProvider token);

  // Answers the object's key ("bucket/path").
  QCoro::Task<BackendResult<std::string>> upload(std::string bucket, std::string path, std::string bytes,
                                                 UploadOptions options = {});
  QCoro::Task<BackendResult<std::string>> download(std::string bucket, std::string path,
                                                   std::chrono::milliseconds timeout = kDefaultBackendTimeout,
                                                   std::shared_ptr<CancelToken> cancel = {});
  // Removes the objects, in requests of at most kMaxPathsPerRemoval paths (the storage API refuses more);
  // answers the removed objects as the backend lists them.
  QCoro::Task<BackendResult<Json>> remove(std::string bucket, std::vector<std::string> paths,
                                          std::chrono::milliseconds timeout = kDefaultBackendTimeout);
  // storage URL + "/object/public/" + bucket + "/" + path, each path segment percent-encoded.
  std::string publicUrl(const std::string& bucket, const std::string& path) const;
  // The object a URL of this storage names at the public or the session route: stored URLs keep the public
  // form, and an object of a bucket that is not public is read at the session route of the same bucket and path.
  // A query or fragment is ignored; none for any other address or an unsafe path.
  struct ObjectRef {
    std::string bucket, path;
  };
  std::optional<ObjectRef> objectOfUrl(std::string_view url) const;

 private:
  HttpRequest request(std::string method, std::string url, std::chrono::milliseconds timeout) const;
  std::string objectUrl(const std::string& bucket, const std::string& path) const;

  BackendConfig config_;
  std::shared_ptr<HttpClient> http_;
  AccessTokenProvider token_;
};

// Percent-encodes each "/"-separated segment of an object path.
std::string encodeObjectPath(const std::string& path);

}  // namespace tenvora
