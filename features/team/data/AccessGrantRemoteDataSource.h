#pragma once
#include <QCoroTask>

#include <memory>
#include <string>
#include <vector>

#include "features/team/domain/UserPropertyAccessModel.h"

namespace tenvora {

class BackendClient;

class AccessGrantRemoteDataSource {
 public:
  virtual ~AccessGrantRemoteDataSource() = default;
  // The grants of the landlord and of every user the landlord created; throws on any error.
  virtual QCoro::Task<std::vector<UserPropertyAccessModel>> fetchTeamGrants(std::string landlordId) = 0;
};

class AccessGrantRemoteDataSourceImpl final : public AccessGrantRemoteDataSource {
 public:
  explicit AccessGrantRemoteDataSourceImpl(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {}
  QCoro::Task<std::vector<UserPropertyAccessModel>> fetchTeamGrants(std::string landlordId) override;

 private:
  std::shared_ptr<BackendClient> client_;
};

}  // namespace tenvora
