/*
 * Reads and writes property logs in the local store. Listing runs on a worker under the reader's
 * visibility rule and repeats if the reader has changed by the time the rows arrive. Adding,
 * updating, resolving and reopening all end in store(), which converts the model to a record and
 * upserts it. Deleting and changing the resolution look the log up by id first. Failures pass
 * through guardFailure once, under the name of the public operation, and callers further up hand
 * them on unchanged.
 */
#include "features/property/data/PropertyLogRepositoryImpl.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/data/access/WhoseRows.h"
#include "core/data/repository/ReaderJob.h"
#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {

// The logs of `query` the rule reads, mapped, over a worker's own reader; a store failure is raised.
std::vector<PropertyLogModel> readLogs(sqlite::Database& reader, const WhoseRows& rule, const RecordQuery& query,
                                       DateTime stampUtc) {
  auto rows = rule.rowsIn<PropertyLog>(reader, query);
  // The return type has no room for a failure, so the message travels as an exception.
  if (!rows) throw std::runtime_error(rows.failure().message);
  const FixedClock clock(stampUtc);  // "now" as it was when the read was asked
  std::vector<PropertyLogModel> out;
  out.reserve(rows.value().size());
  for (const auto& r : rows.value()) out.push_back(PropertyLogModel::fromStoredRecord(r, clock));
  return out;
}

bool sameReader(const std::optional<RowReader>& a, const std::optional<RowReader>& b) {
  // Two absent readers count as the same, while one absent and one present differ. Without this, a
  // listing with no reader would never match its own check and would repeat forever.
  if (!a || !b) return !a && !b;
  return a->userId == b->userId && a->ownerId == b->ownerId && a->member == b->member;
}

}  // namespace

PropertyLogRepositoryImpl::PropertyLogRepositoryImpl(std::shared_ptr<DataRepository> data,
                                                     std::shared_ptr<const VisibleProperties> visible,
                                                     std::shared_ptr<Clock> clock)
    : data_(std::move(data)), visible_(std::move(visible)), clock_(clock ? std::move(clock) : systemClock()) {}

Failure PropertyLogRepositoryImpl::guardFailure(const std::string& operation, const std::string& message) const {
  // No stack traces here: the operation stands in for where it failed.
  appLog("PropertyLogRepo Error: " + message + "\n    at PropertyLogRepositoryImpl." + operation, LogLevel::error);
  return Failure::server(message);
}

QCoro::Task<Result<std::vector<PropertyLogModel>>> PropertyLogRepositoryImpl::getLogs(
    std::optional<LogType> logType, std::optional<std::string> propertyId) {
  RecordQuery query;
  // Both filters are optional and apply together; with neither, the listing covers every log the
  // rule lets through.
  if (logType) query.where.push_back(Condition::eq("logType", std::string(enumName(*logType))));
  if (propertyId) query.where.push_back(Condition::eq("propertyId", *propertyId));
  query.orderBy = "createdAt";
  query.descending = true;
  if (!visible_) co_return guardFailure("getLogs", "No visible properties");
  Result<WhoseRows> rule = visible_->rule();
  // Each pass reads under one rule and returns only if the reader is still the same afterwards. If
  // A asks and B signs in during the read, A's rows are dropped and the next pass reads for B.
  for (;;) {
    if (!rule) co_return guardFailure("getLogs", rule.failure().message);
    // Kept apart because `rule` is replaced after the await, and the comparison needs the reader
    // this pass began with.
    const std::optional<RowReader> asked = rule.value().reader();
    // Thousands of a unit's expenses are read and mapped while the window answers.
    std::function<std::vector<PropertyLogModel>(sqlite::Database&)> job =
        [rule = rule.value().withoutStore(), query, stamp = clock_->nowUtc()](sqlite::Database& reader) {
          return readLogs(reader, rule, query, stamp);
        };
    auto read = co_await readOnWorker<std::vector<PropertyLogModel>>(*data_, std::move(job));
    if (!read) co_return guardFailure("getLogs", read.failure().message);
    // A read that lands after another sign-in is read again with the account signed in now.
    rule = visible_->rule();
    // If the fresh rule is a failure, the loop goes round and the check at its top reports it; the
    // rows already read are not returned.
    if (rule && sameReader(rule.value().reader(), asked)) co_return std::move(read).value();
  }
}

QCoro::Task<Result<PropertyLogModel>> PropertyLogRepositoryImpl::store(const char* operation, PropertyLogModel log) {
  PropertyLog record = log.toStoredRecord(*clock_);
  auto written = co_await data_->upsert(std::move(record));
  if (!written) co_return guardFailure(operation, written.failure().message);
  // The answer is the model that was passed in, not one read back from the store.
  co_return log;
}

QCoro::Task<Result<PropertyLogEntity>> PropertyLogRepositoryImpl::addLog(PropertyLogEntity log) {
  PropertyLogModel copy = log;
  auto stored = co_await store("addLog", std::move(copy));
  // store() has already logged this failure, so it goes on as it is; another guardFailure would
  // log it twice.
  if (!stored) co_return stored.failure();
  co_return log;
}

QCoro::Task<Result<PropertyLogModel>> PropertyLogRepositoryImpl::updateLog(PropertyLogEntity log) {
  // Named first: g++ 12 mishandles temporaries with destructors inside a co_await expression.
  PropertyLogModel updated = log.copyWith({.updatedAt = clock_->now()});
  auto stored = co_await store("updateLog", std::move(updated));
  co_return stored;
}

// Has three outcomes: a failure, an empty optional for an unknown id, or the record. The failure
// is returned unlogged so that each caller can log it under its own operation.
Result<std::optional<PropertyLog>> PropertyLogRepositoryImpl::findLog(const std::string& logId) {
  RecordQuery query;
  query.where.push_back(Condition::eq("logId", logId));
  query.limit = 1;
  auto rows = data_->get<PropertyLog>(query);
  if (!rows) return rows.failure();
  if (rows.value().empty()) return std::optional<PropertyLog>();
  return std::optional<PropertyLog>(rows.value().front());
}

QCoro::Task<VoidResult> PropertyLogRepositoryImpl::deleteLog(std::string logId) {
  auto found = findLog(logId);
  if (!found) co_return guardFailure("deleteLog", found.failure().message);
  // An unknown id counts as success, so deleting the same log twice does not fail.
  if (!found.value()) co_return VoidResult{};
  PropertyLog record = *found.value();
  auto deleted = co_await data_->deleteRecord(std::move(record));
  if (!deleted) co_return guardFailure("deleteLog", deleted.failure().message);
  co_return VoidResult{};
}

QCoro::Task<Result<PropertyLogModel>> PropertyLogRepositoryImpl::changeResolution(const char* operation,
                                                                                 std::string logId, bool resolve) {
  auto found = findLog(logId);
  if (!found) co_return guardFailure(operation, found.failure().message);
  // Unlike deletion, resolving or reopening needs an existing log, so an unknown id is an error
  // here.
  if (!found.value()) co_return guardFailure(operation, "Exception: Log not found");
  // Taken once so that resolvedAt and updatedAt carry the same instant when a log is resolved.
  const DateTime now = clock_->now();
  auto log = PropertyLogModel::fromStoredRecord(*found.value(), *clock_);
  // Resolving a log that is already resolved replaces its resolvedAt with the new time. Reopening
  // removes the time through a separate flag and still moves updatedAt forward.
  log = resolve ? log.copyWith({.resolvedAt = now, .updatedAt = now})
                : log.copyWith({.updatedAt = now, .clearResolvedAt = true});
  auto stored = co_await store(operation, std::move(log));
  co_return stored;
}

QCoro::Task<Result<PropertyLogModel>> PropertyLogRepositoryImpl::resolveLog(std::string logId) {
  auto changed = co_await changeResolution("resolveLog", std::move(logId), true);
  co_return changed;
}

QCoro::Task<Result<PropertyLogModel>> PropertyLogRepositoryImpl::reopenLog(std::string logId) {
  auto changed = co_await changeResolution("reopenLog", std::move(logId), false);
  co_return changed;
}

}  // namespace tenvora
