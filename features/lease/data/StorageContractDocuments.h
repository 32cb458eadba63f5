#pragma once
#include <chrono>
#include <memory>

#include "features/lease/domain/ContractDocuments.h"

namespace tenvora {

class BackendClient;
class UserSession;

// Local copies as LocalContractDocuments reads them; remote documents only over https from the backend's own
// "contract-files" storage, through the signed-in storage client with a time-out and the size limit.
class StorageContractDocuments final : public ContractDocumentSource {
 public:
  StorageContractDocuments(std::shared_ptr<BackendClient> backend, std::shared_ptr<UserSession> session,
                           std::chrono::milliseconds timeout = std::chrono::seconds(30));

  QCoro::Task<Result<std::optional<QByteArray>>> read(QString address, std::shared_ptr<CancelToken> cancel = {}) override;

  // The object path inside "contract-files" when the address is one of the backend's storage addresses.
  std::optional<std::string> objectPathOf(const QString& address) const;

 private:
  std::shared_ptr<BackendClient> backend_;
  std::shared_ptr<UserSession> session_;
  std::chrono::milliseconds timeout_;
};

}  // namespace tenvora
