#include "core/backend/http/NetworkHttpClient.h"

#include "core/foundation/CancelToken.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <coroutine>
#include <mutex>
#include <set>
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

namespace {
// Every client still alive. The application's end closes them while it still exists: a client held
// past it (by a process-wide object) would destroy its network manager after the application, and
// the manager's network thread would run into a dead application at exit.
std::mutex& liveMutex() {
  static std::mutex m;
  return m;
}
std::set<NetworkHttpClient*>& liveClients() {
  static std::set<NetworkHttpClient*> clients;
  return clients;
}
}  // namespace

NetworkHttpClient::NetworkHttpClient() : manager_(new QNetworkAccessManager), relay_(new QObject) {
  std::lock_guard lock(liveMutex());
  liveClients().insert(this);
  static bool closeAtEnd = false;
  if (!closeAtEnd && QCoreApplication::instance()) {
    qAddPostRoutine(&NetworkHttpClient::closeAll);
    closeAtEnd = true;
  }
}

NetworkHttpClient::~NetworkHttpClient() {
  {
    std::lock_guard lock(liveMutex());
    liveClients().erase(this);
  }
  close();
}

void NetworkHttpClient::closeAll() {
  // One at a time out of the live set: closing one resumes its callers, which can free another
  // (that one then leaves the set itself).
  for (;;) {
    NetworkHttpClient* client = nullptr;
    {
      std::lock_guard lock(liveMutex());
      if (liveClients().empty()) return;
      client = *liveClients().begin();
      liveClients().erase(liveClients().begin());
    }
    client->close();
  }
}

void NetworkHttpClient::close() {
  if (closing_) return;
  // The manager deletes its replies without a finished signal, which would strand every coroutine
  // awaiting one. They resume here instead; a resumed caller can free this client, so nothing
  // here touches it after that, and the manager goes last.
  closing_ = true;
  delete std::exchange(relay_, nullptr);  // drops finished signals not yet delivered
  QNetworkAccessManager* manager = std::exchange(manager_, nullptr);
  cancelOpenRequests();
  delete manager;
}

void NetworkHttpClient::cancelOpenRequests() {
  // A resumed caller may send again (it goes on a fresh list) or free this client: the loop runs
  // on its own copy.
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
  if (closing_ || (request.cancel && request.cancel->isCancelled()))
    co_return HttpResponse::failure(HttpErrorKind::cancelled, "request cancelled");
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
  QMetaObject::Connection onCancel;
  if (request.cancel) {
    std::weak_ptr<OpenRequest> weak = open;
    // The abort's own finished signal resumes the caller from the event loop, never inside the
    // canceller (often a destructor).
    onCancel = QObject::connect(request.cancel.get(), &CancelToken::cancelRequested, relay_, [weak] {
      const auto o = weak.lock();
      if (!o || o->done) return;
      o->cancelled = true;
      if (o->reply && !o->reply->isFinished()) o->reply->abort();
    });
  }
  ReplyFinished finished{open};
  co_await finished;
  QObject::disconnect(onCancel);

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
