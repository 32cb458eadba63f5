/*
 * Reads the portfolio's rows and files from the backend and turns backend errors into server
 * failures. The three table reads build a query and pass it to readAll with the column to page by,
 * so they share one page size and one error mapping. Downloads go to the storage client directly.
 */
#include "features/property/data/PropertyRemoteDataSource.h"

#include "core/backend/rest/KeysetRead.h"

#include "core/data/models/ReadRowsOnWorker.h"
#include "core/data/sync/InListChunks.h"
#include "core/data/sync/StorageObjects.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

// A page size of zero or less falls back to kPageSize, so paging always asks for at least one row.
PropertyRemoteDataSourceImpl::PropertyRemoteDataSourceImpl(std::shared_ptr<BackendClient> backend, int pageSize)
    : backend_(std::move(backend)), pageSize_(pageSize > 0 ? pageSize : kPageSize) {}

QCoro::Task<Result<std::vector<Json>>> PropertyRemoteDataSourceImpl::readAll(RestQuery query, std::string key) {
  auto rows = co_await readEveryRow(backend_->rest(), std::move(query), std::move(key), pageSize_);
  if (!rows) co_return Failure::server(rows.error().toString());
  co_return std::move(rows).value();
}

QCoro::Task<Result<OwnerNodes>> PropertyRemoteDataSourceImpl::fetchPropertiesByOwner(std::string ownerId) {
  RestQuery query("properties");
  query.eq("user_id", ownerId);
  auto rows = co_await readAll(std::move(query), "property_id");
  if (!rows) co_return rows.failure();
  // Parsing takes place on a worker. The key column is the one used for paging, and it also names
  // the rows that could not be read.
  auto read = co_await readRowsOnWorker<PropertyModel>(rows.value(), "properties", "property_id");
  if (!read) co_return read.failure();
  OwnerNodes out;
  out.nodes = std::move(read.value().models);
  out.unreadableIds = std::move(read.value().unreadable);
  co_return out;
}

QCoro::Task<Result<std::vector<std::string>>> PropertyRemoteDataSourceImpl::fetchAccessiblePropertyIds(
    std::string userId) {
  RestQuery query("user_property_access");
  // `id` is selected only because readAll pages by it; the result uses property_id alone.
  query.select("id,property_id").eq("user_id", userId);
  auto rows = co_await readAll(std::move(query), "id");
  if (!rows) {
    appLog("Error fetching user property access for " + userId + ": " + rows.failure().message +
               "\n    at PropertyRemoteDataSourceImpl.fetchAccessiblePropertyIds",
           LogLevel::error);
    co_return rows.failure();
  }
  std::vector<std::string> ids;
  for (const auto& row : rows.value()) {
    auto it = row.find("property_id");
    // A row whose property_id is missing or not a string is passed over, and the count logged
    // below leaves it out. Duplicates stay in the list.
    if (it != row.end() && it->is_string()) ids.push_back(it->get<std::string>());
  }
  appLog("Fetched " + std::to_string(ids.size()) + " property access IDs for user " + userId, LogLevel::info);
  co_return ids;
}

QCoro::Task<Result<std::vector<Json>>> PropertyRemoteDataSourceImpl::fetchPropertyLogs(
    std::vector<std::string> propertyIds) {
  std::vector<Json> rows;
  // Each chunk is a paged read of its own, so log_id order holds within a chunk but not across the
  // whole result. One failed chunk fails the call and drops the rows already gathered.
  for (const auto& chunk : inListChunks(propertyIds)) {
    RestQuery query("property_logs");
    query.in("property_id", chunk);
    auto part = co_await readAll(std::move(query), "log_id");
    if (!part) co_return part.failure();
    for (auto& row : part.value()) rows.push_back(std::move(row));
  }
  co_return rows;
}

QCoro::Task<Result<std::string>> PropertyRemoteDataSourceImpl::downloadPropertyFile(std::string objectPath) {
  auto bytes = co_await backend_->storage().download(kPropertyFilesBucket, std::move(objectPath));
  if (!bytes) co_return Failure::server(bytes.error().toString());
  co_return std::move(bytes).value();
}

// Trailing slashes are stripped so that exactly one stands before "storage": a base ending in "//"
// loses both. The repository matches picture entries against this value, so a changed form would
// make it drop them.
std::string PropertyRemoteDataSourceImpl::storageEndpoint() const {
  std::string url = backend_->config().url;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/storage/v1";
}

}  // namespace tenvora
