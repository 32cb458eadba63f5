#include "core/backend/http/NetworkHttpClient.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace tenvora {
namespace {
// Set on a reply the client aborts on its way out, to tell it from a transfer time-out.
constexpr char kCancelledByClient[] = "tenvoraCancelled";
}  // namespace

NetworkHttpClient::NetworkHttpClient() : manager_(new QNetworkAccessManager) {}

NetworkHttpClient::~NetworkHttpClient() {
  // The manager deletes its replies without a finished signal, which would strand every coroutine
  // awaiting one. Aborting finishes them first; they resume here and must not touch this client.
  closing_ = true;
  QList<QPointer<QNetworkReply>> open;
  for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>())
    if (!reply->isFinished()) open.append(reply);
  for (const QPointer<QNetworkReply>& reply : open) {
    if (!reply || reply->isFinished()) continue;
    reply->setProperty(kCancelledByClient, true);
    reply->abort();
  }
  delete manager_;
}

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request) {
  if (closing_) co_return HttpResponse::failure(HttpErrorKind::cancelled, "request cancelled");
  QNetworkRequest q(QUrl::fromEncoded(QByteArray::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers)
    q.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  q.setTransferTimeout(static_cast<int>(request.timeout.count()));
  const QByteArray body = QByteArray::fromStdString(request.body);
  QPointer<QNetworkReply> reply = manager_->sendCustomRequest(q, QByteArray::fromStdString(request.method), body);
  // Awaiting the reply itself: waitForFinished() is not resumed by abort().
  co_await reply.data();
  HttpResponse out;
  if (!reply) co_return HttpResponse::failure(HttpErrorKind::cancelled, "request cancelled");
  reply->deleteLater();
  if (reply->property(kCancelledByClient).toBool())
    co_return HttpResponse::failure(HttpErrorKind::cancelled, "request cancelled");
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) {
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
