#pragma once
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <chrono>
#include <map>
#include <memory>

#include "core/foundation/Result.h"

namespace tenvora {

class HttpClient;

inline constexpr std::chrono::milliseconds kImageDownloadTimeout{20000};
// Pictures from the web (ads among them) are refused above this size.
inline constexpr size_t kMaxImageBytes = 5 * 1024 * 1024;

// Web pictures, downloaded once per process and then served from memory. Only https addresses are
// fetched; anything else is a failure without a request.
class NetworkImages {
 public:
  static NetworkImages& instance();
  // The client the downloads go through (the composition root's, or a test's).
  void setHttpClient(std::shared_ptr<HttpClient> client);
  QCoro::Task<Result<QImage>> load(QString url);
  void clearCache();

 private:
  HttpClient& client();
  std::shared_ptr<HttpClient> client_;
  std::map<QString, QImage> cache_;
};

}  // namespace tenvora
