/*
 * Carries out the sync operations against the backend's REST and storage services. Each method
 * builds a request, awaits it and returns either the value or a SyncFailure, so backend errors are
 * passed on as results. Row operations that go by id share keyed(), and those that return Json
 * share asJson().
 */
#include "core/data/sync/BackendSyncRemote.h"

namespace tenvora {

SyncFailure syncFailureOf(const BackendError& error) {
  SyncFailure f;
  // A network error leaves status at its default.
  if (!error.isNetwork()) f.status = error.status;
  f.code = error.code;
  f.timedOut = error.kind == BackendErrorKind::timeout;
  f.message = error.toString();
  // Both services are asked, because the error alone is all this function gets and either may have
  // refused the session.
  f.sessionRefused = error.refusesSessionToken(BackendService::rest) || error.refusesSessionToken(BackendService::storage);
  return f;
}

namespace {

template <class T>
RemoteResult<Json> asJson(const BackendResult<T>& r) {
  if (!r) return syncFailureOf(r.error());
  return r.value();
}

RestQuery keyed(const std::string& table, const std::string& keyColumn, const std::vector<std::string>& ids) {
  RestQuery query(table);
  // A single id becomes an equality filter; several ids, or an empty list, take the in filter.
  if (ids.size() == 1) query.eq(keyColumn, ids.front());
  else query.in(keyColumn, ids);
  query.timeout(kSyncRequestTimeout);
  return query;
}

}  // namespace

// Parameters are taken by value, as in the other methods: a coroutine can suspend, and references
// to the caller's arguments might not last until it resumes.
QCoro::Task<RemoteResult<Done>> BackendSyncRemote::upsert(std::string table, Json rows, std::string onConflict) {
  RestQuery target(table);
  target.timeout(kSyncRequestTimeout);
  UpsertOptions options;
  options.onConflict = std::move(onConflict);
  auto r = co_await client_->rest().upsert(std::move(target), std::move(rows), options);
  if (!r) co_return syncFailureOf(r.error());
  co_return Done{};
}

QCoro::Task<RemoteResult<Json>> BackendSyncRemote::remove(std::string table, std::string keyColumn,
                                                          std::vector<std::string> ids) {
  RestQuery target = keyed(table, keyColumn, ids);
  // Asks for the key column only, so the result lists rows by key and not in full.
  target.select(keyColumn);
  co_return asJson(co_await client_->rest().remove(std::move(target)));
}

QCoro::Task<RemoteResult<Json>> BackendSyncRemote::selectIn(std::string table, std::string columns,
                                                            std::string keyColumn, std::vector<std::string> ids) {
  RestQuery query = keyed(table, keyColumn, ids);
  query.select(std::move(columns));
  co_return asJson(co_await client_->rest().select(std::move(query)));
}

QCoro::Task<RemoteResult<Json>> BackendSyncRemote::probe(std::string table) {
  RestQuery query(table);
  // One row is enough to see whether the table answers, and the probe has a timeout of its own.
  query.limit(1).timeout(kProbeTimeout);
  co_return asJson(co_await client_->rest().select(std::move(query)));
}

QCoro::Task<RemoteResult<std::string>> BackendSyncRemote::upload(std::string bucket, std::string path,
                                                                 std::string bytes, std::string contentType) {
  UploadOptions options;
  options.contentType = std::move(contentType);
  options.cacheControl = "3600";
  options.upsert = true;
  options.timeout = kSyncRequestTimeout;
  // bucket and path are not moved, since the public URL is built from them after the upload.
  auto r = co_await client_->storage().upload(bucket, path, std::move(bytes), options);
  if (!r) co_return syncFailureOf(r.error());
  co_return client_->storage().publicUrl(bucket, path);
}

QCoro::Task<RemoteResult<Done>> BackendSyncRemote::removeObjects(std::string bucket, std::vector<std::string> paths) {
  auto r = co_await client_->storage().remove(std::move(bucket), std::move(paths), kSyncRequestTimeout);
  if (!r) co_return syncFailureOf(r.error());
  co_return Done{};
}

}  // namespace tenvora
