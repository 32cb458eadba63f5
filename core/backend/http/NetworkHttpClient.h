#pragma once
#include <memory>
#include <vector>

#include "core/backend/http/HttpClient.h"

class QNetworkAccessManager;
class QObject;

namespace tenvora {

// The client that really sends, over QNetworkAccessManager, with the request's timeout.
// Requests still open when it goes end at once as cancelled, so no caller waits forever. The
// application's end closes every client still alive the same way.
class NetworkHttpClient final : public HttpClient {
 public:
  NetworkHttpClient();
  ~NetworkHttpClient() override;
  QCoro::Task<HttpResponse> send(HttpRequest request) override;
  // Ends every open request at once as the client's going does; later sends go out as usual.
  void cancelOpenRequests();
  // Ends open requests and frees the network manager; every later send ends cancelled at once.
  void close();
  // Closes every live client (run when the application object goes).
  static void closeAll();

  struct OpenRequest;

 private:
  QNetworkAccessManager* manager_;
  QObject* relay_;  // receives the replies' finished signals through the event loop
  std::vector<std::weak_ptr<OpenRequest>> open_;
  bool closing_ = false;
};

}  // namespace tenvora
