#pragma once
#include <memory>

#include "core/backend/BackendClient.h"
#include "core/data/sync/SyncPorts.h"

namespace tenvora {

// The backend error as the sync classifies it: status and code; the text only for logs.
SyncFailure syncFailureOf(const BackendError& error);

// The sync's backend traffic over the main backend client (not through the offline queue).
class BackendSyncRemote final : public SyncRemote {
 public:
  explicit BackendSyncRemote(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {}

  QCoro::Task<RemoteResult<Done>> upsert(std::string table, Json rows, std::string onConflict) override;
  QCoro::Task<RemoteResult<Json>> remove(std::string table, std::string keyColumn,
                                         std::vector<std::string> ids) override;
  QCoro::Task<RemoteResult<Json>> selectIn(std::string table, std::string columns, std::string keyColumn,
                                           std::vector<std::string> ids) override;
  QCoro::Task<RemoteResult<Json>> probe(std::string table) override;
  QCoro::Task<RemoteResult<std::string>> upload(std::string bucket, std::string path, std::string bytes,
                                                std::string contentType) override;
  QCoro::Task<RemoteResult<Done>> removeObjects(std::string bucket, std::vector<std::string> paths) override;
  std::string storageEndpoint() const override { return client_->config().storageUrl(); }

 private:
  std::shared_ptr<BackendClient> client_;
};

}  // namespace tenvora
