#pragma once
#include <QCoroTask>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/backend/BackendClient.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// The owner's nodes that read, and the ids of the rows that did not (their local copies are kept).
struct OwnerNodes {
  std::vector<PropertyModel> nodes;
  std::set<std::string> unreadableIds;
};

// The backend reads of the portfolio, each read whole by key (readEveryRow) or failed.
class PropertyRemoteDataSource {
 public:
  virtual ~PropertyRemoteDataSource() = default;
  // Every "properties" row of the owner, each read with PropertyModel::fromJson. A row that does not read is
  // left out (logged), its key noted in `unreadableIds`; one whose key does not read fails the read.
  virtual QCoro::Task<Result<OwnerNodes>> fetchPropertiesByOwner(std::string ownerId) = 0;
  // The node ids granted to the user in "user_property_access".
  virtual QCoro::Task<Result<std::vector<std::string>>> fetchAccessiblePropertyIds(std::string userId) = 0;
  // The "property_logs" rows of the nodes, as the backend sent them (read one by one by the caller).
  virtual QCoro::Task<Result<std::vector<Json>>> fetchPropertyLogs(std::vector<std::string> propertyIds) = 0;
  // One object of the "property-files" bucket.
  virtual QCoro::Task<Result<std::string>> downloadPropertyFile(std::string objectPath) = 0;
  // The storage address public picture URLs start with.
  virtual std::string storageEndpoint() const = 0;
};

class PropertyRemoteDataSourceImpl final : public PropertyRemoteDataSource {
 public:
  static constexpr int kPageSize = 1000;

  explicit PropertyRemoteDataSourceImpl(std::shared_ptr<BackendClient> backend, int pageSize = kPageSize);

  QCoro::Task<Result<OwnerNodes>> fetchPropertiesByOwner(std::string ownerId) override;
  QCoro::Task<Result<std::vector<std::string>>> fetchAccessiblePropertyIds(std::string userId) override;
  QCoro::Task<Result<std::vector<Json>>> fetchPropertyLogs(std::vector<std::string> propertyIds) override;
  QCoro::Task<Result<std::string>> downloadPropertyFile(std::string objectPath) override;
  std::string storageEndpoint() const override;

 private:
  // Every row of the query, page after page by `key`.
  QCoro::Task<Result<std::vector<Json>>> readAll(RestQuery query, std::string key);

  std::shared_ptr<BackendClient> backend_;
  int pageSize_;
};

}  // namespace tenvora
