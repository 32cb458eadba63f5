#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/data/models/Contract.h"
#include "core/foundation/Result.h"
#include "features/auth/domain/UserEntity.h"

namespace tenvora {

class DataRepository;

// The owner whose records an account works on: its own id for a landlord (or no role), else its inviter.
std::optional<std::string> summaryOwnerId(const UserEntity& user);

// The stored open contracts of the owner that name a tenant and sit on a visible property: one per lease,
// not per tenant.
Result<std::vector<Contract>> activeContracts(DataRepository& data, const std::string& ownerId,
                                              const std::unordered_set<std::string>& visibleIds);

}  // namespace tenvora
