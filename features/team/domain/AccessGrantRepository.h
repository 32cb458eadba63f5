#pragma once
#include <QCoroTask>

#include <string>
#include <vector>

#include "core/foundation/Result.h"
#include "features/team/domain/UserPropertyAccessModel.h"

namespace tenvora {

// Grants of properties to team members: written locally and queued like every record.
class AccessGrantRepository {
 public:
  virtual ~AccessGrantRepository() = default;
  virtual QCoro::Task<Result<std::vector<UserPropertyAccessModel>>> fetchTeamGrants(std::string landlordId) = 0;
  virtual QCoro::Task<VoidResult> grant(std::string userId, std::string propertyId) = 0;
  virtual QCoro::Task<VoidResult> revoke(std::string userId, std::string propertyId) = 0;
  virtual QCoro::Task<Result<std::vector<std::string>>> userPropertyIds(std::string userId) = 0;
};

}  // namespace tenvora
