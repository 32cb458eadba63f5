#include "features/team/data/AccessGrantRemoteDataSource.h"

#include <stdexcept>

#include "core/backend/BackendClient.h"
#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {

[[noreturn]] void failTeamRead(const std::string& message) { throw std::runtime_error(message); }

}  // namespace

QCoro::Task<std::vector<UserPropertyAccessModel>> AccessGrantRemoteDataSourceImpl::fetchTeamGrants(
    std::string landlordId) {
  std::exception_ptr failure;
  try {
    RestQuery members("users");
    members.select("user_id").eq("created_by", landlordId);
    auto memberRows = co_await client_->rest().select(members);
    if (!memberRows.ok()) failTeamRead(memberRows.error().toString());
    std::vector<std::string> ids;
    for (const Json& row : memberRows.value())
      if (row.is_object() && row.contains("user_id") && row["user_id"].is_string())
        ids.push_back(row["user_id"].get<std::string>());
    ids.push_back(landlordId);

    RestQuery grants("user_property_access");
    grants.select("user_id, property_id").in("user_id", ids);
    auto grantRows = co_await client_->rest().select(grants);
    if (!grantRows.ok()) failTeamRead(grantRows.error().toString());
    std::vector<UserPropertyAccessModel> out;
    for (const Json& row : grantRows.value()) {
      auto grant = UserPropertyAccessModel::fromJson(row);
      if (!grant.ok()) failTeamRead(grant.failure().message);
      out.push_back(std::move(grant).value());
    }
    appLog("Fetched " + std::to_string(out.size()) + " total access grants for team of landlord " + landlordId,
           LogLevel::info);
    co_return out;
  } catch (const std::exception& e) {
    appLog(std::string("Error fetching all team access grants: ") + e.what(), LogLevel::error);
    failure = std::current_exception();
  }
  std::rethrow_exception(failure);
}

}  // namespace tenvora
