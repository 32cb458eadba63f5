/*
 * Fetches the bytes of a contract document from wherever its address points. Addresses without a
 * web prefix go to the local reader; the others must resolve to an object of the contract bucket
 * and are downloaded through the backend. An empty optional means the address is not one this
 * source serves, while a Failure means the read was refused or went wrong.
 */
#include "features/lease/data/StorageContractDocuments.h"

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
  // Only an object of the backend's own contract bucket, in any of its routes.
  const auto object = backend_->storage().objectOfUrl(address.toStdString());
  if (!object || object->bucket != kContractBucket) return std::nullopt;
  return object->path;
}

QCoro::Task<Result<std::optional<QByteArray>>> StorageContractDocuments::read(QString address,
                                                                             std::shared_ptr<CancelToken> cancel) {
  if (!address.startsWith("http://") && !address.startsWith("https://")) {
    LocalContractDocuments local;
    co_return co_await local.read(address);
  }
  const auto path = objectPathOf(address);
  // This also covers a source built without a backend, so backend_ is set once the download below
  // is reached.
  if (!path) co_return std::optional<QByteArray>();
  // Asked only now, so local copies can be read without a session.
  if (!session_ || !session_->user()) co_return Failure::auth("not signed in");
  auto bytes = co_await backend_->storage().download(kContractBucket, *path, timeout_, std::move(cancel));
  if (!bytes) co_return Failure::server(bytes.error().toString());
  if (static_cast<qint64>(bytes.value().size()) > kMaxContractDocumentBytes) co_return Failure::server("file too large");
  co_return std::optional<QByteArray>(QByteArray::fromStdString(bytes.value()));
}

}  // namespace tenvora
