#pragma once
#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tenvora {

class CancelToken;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  std::chrono::milliseconds timeout{30000};
  std::shared_ptr<CancelToken> cancel{};  // none: the request runs to its answer or time-out

  std::optional<std::string> header(std::string_view name) const;  // case-insensitive
  void setHeader(const std::string& name, std::string value);       // replaces any value of that name
  void removeHeader(std::string_view name);
};

// How a request ended when it got no HTTP answer; cancelled: its client went before the answer came.
enum class HttpErrorKind { none, network, timeout, client, cancelled };

struct HttpResponse {
  int status = 0;  // 0 when no answer arrived
  HttpHeaders headers;
  std::string body;
  HttpErrorKind error = HttpErrorKind::none;
  std::string errorMessage;

  bool answered() const { return error == HttpErrorKind::none; }
  bool success() const { return answered() && status >= 200 && status < 300; }
  std::optional<std::string> header(std::string_view name) const;

  static HttpResponse failure(HttpErrorKind kind, std::string message) {
    HttpResponse r;
    r.error = kind;
    r.errorMessage = std::move(message);
    return r;
  }
};

// Every HTTP request of the application goes through one of these; wrappers (the offline queue,
// the conditional client) decorate an inner client.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

}  // namespace tenvora
