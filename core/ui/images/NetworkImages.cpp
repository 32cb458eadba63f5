#include "core/ui/images/NetworkImages.h"

#include <QUrl>

#include "core/backend/http/HttpClient.h"
#include "core/backend/http/NetworkHttpClient.h"

namespace tenvora {
namespace {
constexpr size_t kCachedImages = 200;
}

NetworkImages& NetworkImages::instance() {
  static NetworkImages images;
  return images;
}

void NetworkImages::setHttpClient(std::shared_ptr<HttpClient> client) { client_ = std::move(client); }

HttpClient& NetworkImages::client() {
  if (!client_) client_ = std::make_shared<NetworkHttpClient>();
  return *client_;
}

void NetworkImages::clearCache() { cache_.clear(); }

QCoro::Task<Result<QImage>> NetworkImages::load(QString url) {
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
  if (response.body.size() > kMaxImageBytes) co_return Failure::network("the picture is larger than allowed");
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(response.body.data()), int(response.body.size())))
    co_return Failure::network("the answer is not a picture");
  if (cache_.size() >= kCachedImages) cache_.erase(cache_.begin());
  cache_[url] = image;
  co_return image;
}

}  // namespace tenvora
