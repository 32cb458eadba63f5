#pragma once
#include <QCoroTask>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/Result.h"
#include "features/team/domain/UserPropertyAccessModel.h"

namespace tenvora {

class BackendClient;

// The team's grants that read, and the ids of the grant rows that did not (their local copies are kept).
struct TeamGrants {
  std::vector<UserPropertyAccessModel> grants;
  std::set<std::string> unreadableIds;
};

class AccessGrantRemoteDataSource {
 public:
  virtual ~AccessGrantRemoteDataSource() = default;
  // The grants of the landlord and of every user the landlord created, each row read whole (paged by key);
  // a failed read is logged and answered as a failure.
  virtual QCoro::Task<Result<TeamGrants>> fetchTeamGrants(std::string landlordId) = 0;
};

class AccessGrantRemoteDataSourceImpl final : public AccessGrantRemoteDataSource {
 public:
  static constexpr int kPageSize = 1000;

  explicit AccessGrantRemoteDataSourceImpl(std::shared_ptr<BackendClient> client, int pageSize = kPageSize)
      : client_(std::move(client)), pageSize_(pageSize) {}
  QCoro::Task<Result<TeamGrants>> fetchTeamGrants(std::string landlordId) override;

 private:
  QCoro::Task<Result<TeamGrants>> readTeamGrants(std::string landlordId);

  std::shared_ptr<BackendClient> client_;
  int pageSize_;
};

}  // namespace tenvora
