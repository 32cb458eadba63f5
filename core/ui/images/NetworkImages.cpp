/*
 * A load takes one of two routes: addresses claimed by the session go through its reader, and the
 * others must be https and pass through the memory cache before a request is sent. Both routes end
 * in pictureOf(), which limits the size and decodes the bytes.
 */
#include "core/ui/images/NetworkImages.h"

#include <QUrl>

#include "core/backend/http/HttpClient.h"
#include "core/backend/http/NetworkHttpClient.h"

namespace tenvora {
namespace {
constexpr size_t kCachedImages = 200;

Result<QImage> pictureOf(const std::string& bytes) {
  // Tested before decoding; the limit also keeps the size within the int that loadFromData() gets.
  if (bytes.size() > kMaxImageBytes) return Failure::network("the picture is larger than allowed");
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())))
    return Failure::network("the answer is not a picture");
  return image;
}
}  // namespace

NetworkImages& NetworkImages::instance() {
  static NetworkImages images;
  return images;
}

void NetworkImages::setHttpClient(std::shared_ptr<HttpClient> client) { client_ = std::move(client); }

HttpClient& NetworkImages::client() {
  // Made on first use, so a client set earlier is used instead.
  if (!client_) client_ = std::make_shared<NetworkHttpClient>();
  return *client_;
}

void NetworkImages::setSessionReads(SessionImageReads reads) { sessionReads_ = std::move(reads); }

void NetworkImages::clearCache() { cache_.clear(); }

QCoro::Task<Result<QImage>> NetworkImages::load(QString url) {
  // Must stay ahead of the cache lookup and the https test, as session addresses bypass both.
  if (sessionReads_.names && sessionReads_.read && sessionReads_.names(url)) {
    // A copy: the reads may be replaced while this one runs.
    const auto read = sessionReads_.read;
    auto bytes = co_await read(url);
    if (!bytes) co_return bytes.failure();
    co_return pictureOf(bytes.value());
  }
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme() != "https" || parsed.host().isEmpty())
    co_return Failure::network("only https addresses are loaded");
  if (auto it = cache_.find(url); it != cache_.end()) {
    // Through a const reference: the task's promise moves from a non-const lvalue and would empty the cache.
    const QImage& kept = it->second;
    co_return kept;
  }
  HttpRequest request;
  request.url = url.toStdString();
  request.timeout = kImageDownloadTimeout;
  const HttpResponse response = co_await client().send(request);
  if (!response.success()) {
    co_return Failure::network(response.answered() ? "HTTP " + std::to_string(response.status)
                                                   : response.errorMessage);
  }
  auto image = pictureOf(response.body);
  if (!image) co_return image.failure();
  // The map is ordered by address, so this drops the first address in sort order, not the oldest
  // picture.
  if (cache_.size() >= kCachedImages) cache_.erase(cache_.begin());
  // Only decoded pictures are kept, so a failed address is requested again next time.
  cache_[url] = image.value();
  co_return image;
}

}  // namespace tenvora
