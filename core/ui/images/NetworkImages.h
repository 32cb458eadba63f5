#pragma once
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/foundation/Result.h"

namespace tenvora {

class HttpClient;

inline constexpr std::chrono::milliseconds kImageDownloadTimeout{20000};
// Pictures from the web (ads among them) are refused above this size.
inline constexpr size_t kMaxImageBytes = 5 * 1024 * 1024;

// Addresses of the backend's own storage whose objects only a session reads (tenants' files, contract
// documents): `names` tells them, `read` answers their bytes through the signed-in storage client.
struct SessionImageReads {
  std::function<bool(const QString& url)> names;
  std::function<QCoro::Task<Result<std::string>>(QString url)> read;
};

// Web pictures, downloaded once per process and then served from memory. Only https addresses are
// fetched; anything else is a failure without a request. Addresses the session reads are read through it
// whatever their scheme, and never kept in memory: the next account may not read them.
class NetworkImages {
 public:
  static NetworkImages& instance();
  // The client the downloads go through (the composition root's, or a test's).
  void setHttpClient(std::shared_ptr<HttpClient> client);
  void setSessionReads(SessionImageReads reads);
  QCoro::Task<Result<QImage>> load(QString url);
  void clearCache();

 private:
  HttpClient& client();
  std::shared_ptr<HttpClient> client_;
  SessionImageReads sessionReads_;
  std::map<QString, QImage> cache_;
};

}  // namespace tenvora
