/*
 * Fetches the newest version row for this platform and turns a failure into a message in two
 * stages. The data source asks for one row, decodes it and logs what went wrong; the repository
 * then maps its BackendError to a Failure worded by the kind of error.
 */
#include "features/version/data/AppVersionRemoteDataSource.h"

#include "core/backend/BackendClient.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

QCoro::Task<BackendResult<AppVersion>> AppVersionRemoteDataSourceImpl::fetchLatestVersion() {
  RestQuery query("app_versions");
  query.select("*").eq("platform", kPlatform).order("created_at", false, false).limit(1);
  // The limit of 1 above leaves at most one row for single().
  auto row = co_await backend_->rest().single(std::move(query));
  if (!row.ok()) {
    const BackendError error = row.error();
    if (error.isNetwork()) consoleLine("Generic error fetching app version: " + error.toString());
    else consoleLine("Supabase error fetching app version: " + error.message);
    co_return error;
  }
  auto version = AppVersionModel::fromJson(row.value());
  if (!version.ok()) {
    consoleLine("Generic error fetching app version: " + version.failure().message);
    // The decode kind matters to getLatestVersion, which uses it to tell an unreadable row from an
    // error the backend reported.
    co_return BackendError::decode(version.failure().message);
  }
  const AppVersion read = version.value();
  co_return read;
}

QCoro::Task<Result<AppVersion>> AppVersionRepositoryImpl::getLatestVersion() {
  auto latest = co_await remote_->fetchLatestVersion();
  if (latest.ok()) {
    const AppVersion version = latest.value();
    co_return version;
  }
  const BackendError& error = latest.error();
  // What the backend answered is a database error; no answer or an unreadable row is unexpected.
  if (error.isNetwork() || error.kind == BackendErrorKind::decode) {
    co_return Failure::server("An unexpected error occurred: " + error.toString());
  }
  co_return Failure::server("Database error: " + error.message);
}

}  // namespace tenvora
