#include "core/backend/http/NetworkHttpClient.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace tenvora {

NetworkHttpClient::NetworkHttpClient() : manager_(new QNetworkAccessManager) {}
NetworkHttpClient::~NetworkHttpClient() { delete manager_; }

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request) {
  QNetworkRequest q(QUrl::fromEncoded(QByteArray::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers)
    q.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  q.setTransferTimeout(static_cast<int>(request.timeout.count()));
  const QByteArray body = QByteArray::fromStdString(request.body);
  QPointer<QNetworkReply> reply = manager_->sendCustomRequest(q, QByteArray::fromStdString(request.method), body);
  co_await qCoro(reply.data()).waitForFinished();
  HttpResponse out;
  if (!reply) co_return HttpResponse::failure(HttpErrorKind::network, "request aborted");
  reply->deleteLater();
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
