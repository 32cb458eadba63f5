#include "core/backend/http/NetworkHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <coroutine>
#include <utility>

namespace tenvora {

struct NetworkHttpClient::OpenRequest {
  QPointer<QNetworkReply> reply;
  std::coroutine_handle<> waiter;
  bool cancelled = false;
  bool done = false;

  void finish() {
    if (done) return;
    done = true;
    if (waiter) waiter.resume();
  }
};

namespace {
// Resumed from the event loop once the reply finished, as QCoro's own wait is, or at once when the
// client goes.
struct ReplyFinished {
  std::shared_ptr<NetworkHttpClient::OpenRequest> open;
  bool await_ready() const noexcept { return !open->reply || open->reply->isFinished(); }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { open->waiter = waiter; }
  void await_resume() const noexcept {}
};
}  // namespace

NetworkHttpClient::NetworkHttpClient() : manager_(new QNetworkAccessManager), relay_(new QObject) {}

NetworkHttpClient::~NetworkHttpClient() {
  // The manager deletes its replies without a finished signal, which would strand every coroutine
  // awaiting one. They resume here instead and must not touch this client.
  closing_ = true;
  delete relay_;  // drops finished signals not yet delivered
  cancelOpenRequests();
  delete manager_;
}

void NetworkHttpClient::cancelOpenRequests() {
  // A resumed caller may send again: it goes on a fresh list.
  for (const auto& weak : std::exchange(open_, {})) {
    const auto open = weak.lock();
    if (!open || open->done) continue;
    if (open->reply && !open->reply->isFinished()) {
      open->cancelled = true;
      open->reply->abort();
    }
    open->finish();
  }
}

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request) {
  if (closing_) co_return HttpResponse::failure(HttpErrorKind::cancelled, "request cancelled");
  QNetworkRequest q(QUrl::fromEncoded(QByteArray::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers)
    q.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  q.setTransferTimeout(static_cast<int>(request.timeout.count()));
  const QByteArray body = QByteArray::fromStdString(request.body);
  auto open = std::make_shared<OpenRequest>();
  open->reply = manager_->sendCustomRequest(q, QByteArray::fromStdString(request.method), body);
  QObject::connect(open->reply, &QNetworkReply::finished, relay_, [open] { open->finish(); }, Qt::QueuedConnection);
  std::erase_if(open_, [](const auto& weak) { return weak.expired(); });
  open_.push_back(open);
  ReplyFinished finished{open};
  co_await finished;

  QNetworkReply* reply = open->reply.data();
  if (!reply || open->cancelled) co_return HttpResponse::failure(HttpErrorKind::cancelled, "request cancelled");
  reply->deleteLater();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) {
    HttpResponse out;
    out.status = status.toInt();
    for (const auto& [k, v] : reply->rawHeaderPairs()) out.headers.emplace_back(k.toStdString(), v.toStdString());
    out.body = reply->readAll().toStdString();
    co_return out;
  }
  const auto kind = reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError
                        ? HttpErrorKind::timeout
                        : HttpErrorKind::network;
  co_return HttpResponse::failure(kind, reply->errorString().toStdString());
}

}  // namespace tenvora
