/*
 * Reads the access grants of a landlord's whole team from the backend. It first collects the ids
 * of the users the landlord created, then reads the grants of those ids and of the landlord in
 * chunks, and gathers them in one TeamGrants. fetchTeamGrants wraps that read and does the
 * logging, so readTeamGrants can simply return at the first failure.
 */
#include "features/team/data/AccessGrantRemoteDataSource.h"

#include "core/backend/BackendClient.h"
#include "core/backend/rest/KeysetRead.h"
#include "core/data/models/UnreadableRows.h"
#include "core/data/sync/InListChunks.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

QCoro::Task<Result<TeamGrants>> AccessGrantRemoteDataSourceImpl::fetchTeamGrants(std::string landlordId) {
  auto read = co_await readTeamGrants(landlordId);
  if (!read) {
    appLog("Error fetching all team access grants: " + read.failure().message, LogLevel::error);
    co_return read.failure();
  }
  appLog("Fetched " + std::to_string(read.value().grants.size()) + " total access grants for team of landlord " +
             landlordId,
         LogLevel::info);
  co_return read;
}

QCoro::Task<Result<TeamGrants>> AccessGrantRemoteDataSourceImpl::readTeamGrants(std::string landlordId) {
  RestQuery members("users");
  members.select("user_id").eq("created_by", landlordId);
  auto memberRows = co_await readEveryRow(client_->rest(), std::move(members), "user_id", pageSize_);
  if (!memberRows) co_return Failure::server(memberRows.error().toString());
  std::vector<std::string> ids;
  for (const Json& row : memberRows.value()) {
    // A member whose id does not read would have its grants taken for revoked: the read fails instead.
    auto id = readableRowKey(row, "user_id");
    if (!id) co_return Failure::server("A team member row of users has no readable user_id");
    ids.push_back(std::move(*id));
  }
  // The landlord's own grants belong to the answer too; adding this id also keeps the list from
  // being empty when the team has no members.
  ids.push_back(landlordId);

  TeamGrants out;
  for (const auto& chunk : inListChunks(ids)) {
    RestQuery grants("user_property_access");
    grants.select("id,user_id,property_id").in("user_id", chunk);
    auto rows = co_await readEveryRow(client_->rest(), std::move(grants), "id", pageSize_);
    // One failed chunk fails the whole read. A shorter list would look complete, and the grants
    // missing from it would be taken for revoked.
    if (!rows) co_return Failure::server(rows.error().toString());
    // The set of unreadable ids is shared by the chunks, so it grows over the loop and ends up
    // covering the whole team.
    auto read = readRowsKeepingUnreadable<UserPropertyAccessModel>(rows.value(), "user_property_access", "id",
                                                                   out.unreadableIds);
    if (!read) co_return read.failure();
    // Keyed as every grant is here (user id, "_", property id), whatever id the row carries.
    for (auto& g : read.value()) {
      g.id = UserPropertyAccess::defaultId(g.userId, g.propertyId);
      out.grants.push_back(std::move(g));
    }
  }
  co_return out;
}

}  // namespace tenvora
