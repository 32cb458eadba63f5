#pragma once
#include <QCoroTimer>

#include <chrono>
#include <deque>
#include <vector>

#include "core/backend/http/HttpClient.h"

namespace tenvora::test {

// Answers from a script, in order; records what was sent. With `yieldFirst`, each request
// gives the event loop one turn before answering, so concurrent callers overlap.
class FakeHttpClient final : public HttpClient {
 public:
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    requests.push_back(request);
    if (yieldFirst) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (answers.empty()) co_return HttpResponse::failure(HttpErrorKind::network, "Connection refused");
    auto answer = answers.front();
    answers.pop_front();
    co_return answer;
  }

  void answer(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    answers.push_back(std::move(r));
  }
  void failNetwork(std::string message = "Connection refused") {
    answers.push_back(HttpResponse::failure(HttpErrorKind::network, std::move(message)));
  }

  std::vector<HttpRequest> requests;
  std::deque<HttpResponse> answers;
  bool yieldFirst = false;
};

}  // namespace tenvora::test
