#include "features/lease/data/StorageContractDocuments.h"

#include <QUrl>

#include "core/backend/BackendClient.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/data/LeaseRepositoryImpl.h"

namespace tenvora {

StorageContractDocuments::StorageContractDocuments(std::shared_ptr<BackendClient> backend,
                                                   std::shared_ptr<UserSession> session,
                                                   std::chrono::milliseconds timeout)
    : backend_(std::move(backend)), session_(std::move(session)), timeout_(timeout) {}

std::optional<std::string> StorageContractDocuments::objectPathOf(const QString& address) const {
  if (!backend_) return std::nullopt;
  const QUrl url(address);
  // Only the backend's own storage: https, or plain http for the loopback stand-in the backend is set to.
  const QUrl base(QString::fromStdString(backend_->storage().publicUrl(kContractBucket, "x")));
  const bool loopback = base.host() == "127.0.0.1" || base.host() == "localhost" || base.host() == "::1";
  if (!url.isValid() || url.scheme() != base.scheme() || (url.scheme() != "https" && !loopback)) return std::nullopt;
  if (url.host().compare(base.host(), Qt::CaseInsensitive) != 0 || url.port(-1) != base.port(-1))
    return std::nullopt;
  const QStringList segments = url.path(QUrl::FullyDecoded).split('/', Qt::SkipEmptyParts);
  const qsizetype at = segments.indexOf(QString::fromUtf8(kContractBucket));
  if (at < 1 || segments.at(at - 1) == ".." || at + 1 >= segments.size()) return std::nullopt;
  const QStringList rest = segments.mid(at + 1);
  if (rest.contains("..") || rest.contains(".")) return std::nullopt;
  return rest.join('/').toStdString();
}

QCoro::Task<Result<std::optional<QByteArray>>> StorageContractDocuments::read(QString address,
                                                                             std::shared_ptr<CancelToken> cancel) {
  if (!address.startsWith("http://") && !address.startsWith("https://")) {
    LocalContractDocuments local;
    co_return co_await local.read(address);
  }
  const auto path = objectPathOf(address);
  if (!path) co_return std::optional<QByteArray>();
  if (!session_ || !session_->user()) co_return Failure::auth("not signed in");
  auto bytes = co_await backend_->storage().download(kContractBucket, *path, timeout_, std::move(cancel));
  if (!bytes) co_return Failure::server(bytes.error().toString());
  if (static_cast<qint64>(bytes.value().size()) > kMaxContractDocumentBytes) co_return Failure::server("file too large");
  co_return std::optional<QByteArray>(QByteArray::fromStdString(bytes.value()));
}

}  // namespace tenvora
