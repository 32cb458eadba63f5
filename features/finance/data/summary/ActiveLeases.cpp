/*
 * Finds the open leases behind the summary counts: one store query by owner, then a filter in
 * memory by property.
 */
#include "features/finance/data/summary/ActiveLeases.h"

#include "core/data/repository/DataRepository.h"

namespace tenvora {

std::optional<std::string> summaryOwnerId(const UserEntity& user) { return user.ownerId(); }

Result<std::vector<Contract>> activeContracts(DataRepository& data, const std::string& ownerId,
                                              const std::unordered_set<std::string>& visibleIds) {
  auto rows = data.get<Contract>({Condition::eq("userId", ownerId), Condition::ne("tenantId", sqlite::Null{}),
                                  Condition::unset("contractEndedOn")});
  if (!rows.ok()) return rows.failure();
  std::vector<Contract> out;
  // A contract without a property is dropped here, so callers may dereference propertyId on each
  // returned row, as computeCounts does.
  for (auto& c : rows.value())
    if (c.propertyId && visibleIds.count(*c.propertyId)) out.push_back(std::move(c));
  return out;
}

}  // namespace tenvora
