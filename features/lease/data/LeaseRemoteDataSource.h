#pragma once
#include <QCoroTask>

#include <memory>
#include <string>

#include "core/backend/BackendConfig.h"
#include "core/foundation/Result.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

class BackendClient;

// The rows of one read of the backend are requested in pages of this many (the hosted row cap).
inline constexpr int kLeaseFetchPageSize = 1000;

class LeaseRemoteDataSource {
 public:
  virtual ~LeaseRemoteDataSource() = default;
  // The owner's contracts, their agreements and payments, and the owner's tenants. Fails on any failed read and
  // on a row whose key does not read; any other row that does not read is left out (logged), its key noted in
  // `unreadableIds`.
  virtual QCoro::Task<Result<LedgerData>> fetchLeaseData(std::string ownerId) = 0;
  // The bytes of one storage object.
  virtual QCoro::Task<Result<std::string>> downloadFile(std::string bucket, std::string objectPath) = 0;
  // The storage endpoint URL of the backend (its URL + "/storage/v1"): what our own objects' URLs start with.
  virtual std::string storageEndpoint() const = 0;
};

// Over the backend client's REST reads (paged, "in" lists in chunks) and its storage.
class LeaseRemoteDataSourceImpl final : public LeaseRemoteDataSource {
 public:
  explicit LeaseRemoteDataSourceImpl(std::shared_ptr<BackendClient> backend,
                                     std::chrono::milliseconds timeout = kDefaultBackendTimeout)
      : backend_(std::move(backend)), timeout_(timeout) {}

  QCoro::Task<Result<LedgerData>> fetchLeaseData(std::string ownerId) override;
  QCoro::Task<Result<std::string>> downloadFile(std::string bucket, std::string objectPath) override;
  std::string storageEndpoint() const override;

 private:
  std::shared_ptr<BackendClient> backend_;
  std::chrono::milliseconds timeout_;  // of each request
};

}  // namespace tenvora
