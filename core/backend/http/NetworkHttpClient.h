#pragma once
#include "core/backend/http/HttpClient.h"

class QNetworkAccessManager;

namespace tenvora {

// The client that really sends, over QNetworkAccessManager, with the request's timeout.
// Requests still open when it goes end at once as cancelled, so no caller waits forever.
class NetworkHttpClient final : public HttpClient {
 public:
  NetworkHttpClient();
  ~NetworkHttpClient() override;
  QCoro::Task<HttpResponse> send(HttpRequest request) override;

 private:
  QNetworkAccessManager* manager_;
  bool closing_ = false;
};

}  // namespace tenvora
