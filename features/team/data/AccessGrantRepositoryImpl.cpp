/*
 * Keeps property access grants in the local store and in step with the backend. A grant or revoke
 * passes a repeat check, looks at the local row, drops queued requests of the same pair and then
 * writes through the DataRepository. A team read opens a refresh window, asks the remote source,
 * settles the local rows inside that window and returns what the signed-in user may see; if the
 * backend cannot be read, local rows answer instead. Helpers throw on a failed read, and the guard
 * around their callers turns that into a failure value.
 */
#include "features/team/data/AccessGrantRepositoryImpl.h"

#include <set>
#include <stdexcept>

#include "core/data/models/ModelAdapter.h"
#include "core/data/models/ModelDictionary.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora {
namespace {

constexpr const char* kGrantTable = "user_property_access";

// Every exception becomes a ServerFailure with its text; the guard logs nothing itself.
template <class F>
auto grantGuarded(F&& body) -> decltype(body()) {
  // The body has to finish inside this try, so it must be a plain function. A coroutine would hand
  // back its task first and could raise later, outside the catch, which is why the methods below
  // do their awaiting outside the guard.
  try {
    return body();
  } catch (const std::exception& e) {
    return Failure::server(e.what());
  } catch (...) {
    return Failure::server("Unknown error");
  }
}

// Unwraps a result inside a guarded body: the failure's message travels as an exception and comes
// out of the guard as a server failure with the same text. Call it only where such a guard is
// further up.
template <class T>
T grantValueOrThrow(Result<T> result) {
  if (!result.ok()) throw std::runtime_error(result.failure().message);
  return std::move(result).value();
}

// Holds at most one row, since callers only ask whether the pair is granted and which row says so.
// Empty means not granted locally; a failed read throws, so it is not mistaken for that.
std::vector<UserPropertyAccess> grantsOfPair(DataRepository& data, const std::string& userId,
                                             const std::string& propertyId) {
  RecordQuery query;
  query.where = {Condition::eq("userId", userId), Condition::eq("propertyId", propertyId)};
  query.limit = 1;
  return grantValueOrThrow(data.get<UserPropertyAccess>(query));
}

// The local rows of the grants on the landlord's properties, in one statement. Table and column names come
// from the model adapters.
std::set<std::int64_t> localIdsOfOwnedGrants(DataRepository& data, const std::string& landlordId) {
  const auto& grants = localModelDictionary().adapter<UserPropertyAccess>();
  const auto& properties = localModelDictionary().adapter<Property>();
  // Gives the quoted column name of a model field. A field the adapter does not know throws here,
  // before any SQL is built from it.
  const auto column = [](const StoredModelAdapter& adapter, const char* field) {
    const auto local = adapter.localColumnOf(field);
    if (!local) throw std::runtime_error(std::string(adapter.modelName()) + " has no field " + field);
    return "\"" + local->column + "\"";
  };
  std::set<std::int64_t> ids;
  // The inner select finds the landlord's property ids and the outer one the grants pointing at
  // them. Names are joined into the text because SQL cannot bind identifiers; the landlord id is
  // bound as a parameter.
  for (const auto& row : data.database().query(
           "SELECT \"" + std::string(kLocalIdColumn) + "\" AS local_id FROM local.\"" + grants.localTable() + "\" WHERE " +
               column(grants, "propertyId") + " IN (SELECT " + column(properties, "propertyId") + " FROM local.\"" +
               properties.localTable() + "\" WHERE " + column(properties, "userId") + " = ?)",
           {landlordId}))
    if (auto id = row.integer("local_id")) ids.insert(*id);
  return ids;
}

}  // namespace

AccessGrantRepositoryImpl::AccessGrantRepositoryImpl(std::shared_ptr<AccessGrantRemoteDataSource> remote,
                                                     std::shared_ptr<DataRepository> data,
                                                     std::shared_ptr<UserSession> session, std::shared_ptr<Clock> clock)
    : remote_(std::move(remote)),
      data_(std::move(data)),
      session_(std::move(session)),
      clock_(clock ? std::move(clock) : systemClock()) {}

// A grant at 0 ms and again at 300 ms is a repeat, while one at exactly 500 ms runs, because the
// comparison is strict. A repeat does not renew the start time: taps at 0, 300 and 600 ms run the
// first and the third. For grant, revoke, grant at 0, 100 and 200 ms the pair's last key is the
// revoke's, so the second grant runs.
bool AccessGrantRepositoryImpl::isRepeat(const std::string& kind, const std::string& userId,
                                         const std::string& propertyId) {
  const std::string pair = UserPropertyAccess::defaultId(userId, propertyId);
  const std::string key = kind + "_" + pair;
  const DateTime now = clock_->now();
  // Only a repeat of the pair's last operation is held back: grant, revoke, grant in quick succession all run.
  const auto last = lastOperationOfPair_.find(pair);
  const auto started = recentOperations_.find(key);
  if (last != lastOperationOfPair_.end() && last->second == key && started != recentOperations_.end() &&
      now.microsecondsSinceEpoch() - started->second.microsecondsSinceEpoch() <
          std::chrono::duration_cast<std::chrono::microseconds>(kGrantRepeatWindow).count()) {
    return true;
  }
  recentOperations_.insert_or_assign(key, now);
  lastOperationOfPair_.insert_or_assign(pair, key);
  return false;
}

int AccessGrantRepositoryImpl::cancelConflictingQueuedRequests(const std::string& userId,
                                                               const std::string& propertyId) {
  const std::string pair = UserPropertyAccess::defaultId(userId, propertyId);
  // The literal grant-table term matches the queue's partial index, so only grant rows are looked at.
  const auto rows = data_->queue().database().query(
      "SELECT id FROM HttpJobs WHERE instr(url, 'user_property_access') > 0 AND "
      "(instr(url, ?1) > 0 OR (instr(url, ?2) > 0 AND instr(url, ?3) > 0) OR "
      "(instr(ifnull(body, ''), ?2) > 0 AND instr(ifnull(body, ''), ?3) > 0))",
      {pair, userId, propertyId});
  std::vector<std::int64_t> ids;
  for (const auto& row : rows)
    if (auto id = row.integer("id")) ids.push_back(*id);
  // With no match the queue is not called at all and the count is 0.
  const int count = ids.empty() ? 0 : data_->queue().deleteQueueRows(ids);
  if (count > 0) appLog("✅ Cancelled " + std::to_string(count) + " conflicting operations for " + pair, LogLevel::info);
  return count;
}

QCoro::Task<VoidResult> AccessGrantRepositoryImpl::grant(std::string userId, std::string propertyId) {
  // Stays empty when there is nothing to write, that is for a repeat or a pair already granted.
  // The check after the guard then returns the prepared result, which is a success in those cases
  // and a failure if the guard caught something.
  std::optional<UserPropertyAccess> record;
  auto prepared = grantGuarded([&]() -> VoidResult {
    if (isRepeat("grant", userId, propertyId)) return VoidResult{};
    // Already granted: the queued upsert, if any, is what still has to reach the backend; it stays.
    if (!grantsOfPair(*data_, userId, propertyId).empty()) return VoidResult{};
    // Must come before the upsert below, which queues a request for this same pair; cancelling
    // afterwards could remove the new request as well.
    cancelConflictingQueuedRequests(userId, propertyId);
    UserPropertyAccessModel model{UserPropertyAccess::defaultId(userId, propertyId), userId, propertyId, clock_->now()};
    record = model.toStored();
    return VoidResult{};
  });
  if (!prepared.ok() || !record) co_return prepared;
  auto written = co_await data_->upsert(std::move(*record));
  if (!written.ok()) co_return Failure::server(written.failure().message);
  co_return VoidResult{};
}

QCoro::Task<VoidResult> AccessGrantRepositoryImpl::revoke(std::string userId, std::string propertyId) {
  // Filled only when a stored grant was found. A repeat or a pair that is not granted leaves it
  // empty and ends as a success without a delete.
  std::optional<UserPropertyAccess> record;
  auto prepared = grantGuarded([&]() -> VoidResult {
    if (isRepeat("revoke", userId, propertyId)) return VoidResult{};
    // Not granted: a queued delete, if any, still has to reach the backend; it stays.
    auto found = grantsOfPair(*data_, userId, propertyId);
    if (found.empty()) return VoidResult{};
    cancelConflictingQueuedRequests(userId, propertyId);
    // The row as stored is what gets deleted, not one rebuilt from the two ids, so it keeps its
    // local key and its other fields.
    record = std::move(found.front());
    return VoidResult{};
  });
  if (!prepared.ok() || !record) co_return prepared;
  auto removed = co_await data_->deleteRecord(std::move(*record));
  if (!removed.ok()) co_return Failure::server(removed.failure().message);
  co_return VoidResult{};
}

// Reads the local store only. A user without grants gets an empty list, a failed read becomes a
// failure, and grants without a property id are left out.
QCoro::Task<Result<std::vector<std::string>>> AccessGrantRepositoryImpl::userPropertyIds(std::string userId) {
  co_return grantGuarded([&]() -> Result<std::vector<std::string>> {
    std::vector<std::string> ids;
    for (const auto& g : grantValueOrThrow(data_->get<UserPropertyAccess>({Condition::eq("userId", userId)})))
      if (!g.propertyId.empty()) ids.push_back(g.propertyId);
    return ids;
  });
}

// Narrows a backend answer to the signed-in user: a landlord gets the list as it came, another
// user just the grants carrying the own user id, and without a session or user the list is empty.
std::vector<UserPropertyAccessModel> AccessGrantRepositoryImpl::visibleTo(
    std::vector<UserPropertyAccessModel> grants) const {
  const auto& user = session_ ? session_->user() : std::nullopt;
  if (!user) return {};
  if (user->isLandlord()) return grants;
  std::vector<UserPropertyAccessModel> own;
  for (auto& g : grants)
    if (g.userId == user->userId) own.push_back(std::move(g));
  return own;
}

// Builds the answer from local rows when the backend could not be read. A failed local read
// throws, so this has to be called under the guard.
std::vector<UserPropertyAccessModel> AccessGrantRepositoryImpl::localFallback() const {
  const auto& user = session_ ? session_->user() : std::nullopt;
  if (!user) return {};
  std::vector<UserPropertyAccessModel> out;
  if (!user->isLandlord()) {
    for (const auto& g : grantValueOrThrow(data_->get<UserPropertyAccess>({Condition::eq("userId", user->userId)})))
      out.push_back(UserPropertyAccessModel::fromStored(g));
    return out;
  }
  // A landlord sees the grants of the own properties and the own ones; other accounts' grants stay out.
  std::set<std::string> owned;
  // A property without an id cannot be matched by a grant and is passed over.
  for (const auto& p : grantValueOrThrow(data_->get<Property>({Condition::eq("userId", user->userId)})))
    if (p.propertyId) owned.insert(*p.propertyId);
  for (const auto& g : grantValueOrThrow(data_->get<UserPropertyAccess>()))
    if (owned.count(g.propertyId) || g.userId == user->userId) out.push_back(UserPropertyAccessModel::fromStored(g));
  return out;
}

Result<bool> AccessGrantRepositoryImpl::replaceLocalGrants(const std::string& landlordId, const TeamGrants& fetched,
                                                          RefreshWindow& window) {
  // The landlord's grants end as the backend's, but for a grant pending at any moment since the read began
  // (the read may predate its edit) and one whose backend row did not read: those keep their local state.
  // Most reads change nothing, so only rows that differ are written.
  auto keepsLocal = [&](const std::string& id) {
    return fetched.unreadableIds.count(id) > 0 || window.spared(kGrantTable, id);
  };
  std::map<std::string, UserPropertyAccess> wanted;  // grant id to the grant
  // Held-back ids are left out here and skipped again in the loop over local rows, so such a grant
  // is neither written nor deleted.
  for (const auto& grant : fetched.grants)
    if (!keepsLocal(grant.id)) wanted.insert_or_assign(grant.id, grant.toStored());
  return window.settle([&]() -> VoidResult {
    const auto owned = localIdsOfOwnedGrants(*data_, landlordId);
    const auto& table = localModelDictionary().adapter<UserPropertyAccess>().localTable();
    for (const auto& held : grantValueOrThrow(data_->get<UserPropertyAccess>())) {
      // Passed over are rows without a local key, which could not be addressed for a delete,
      // grants outside the landlord's properties, and grants that keep their local state.
      if (!held.primaryKey || !owned.count(*held.primaryKey) || keepsLocal(held.id)) continue;
      const auto want = wanted.find(held.id);
      if (want != wanted.end()) {
        // The local key is copied over before comparing, because a grant built from the backend
        // does not carry this row's key and would otherwise seem different.
        auto same = want->second;
        same.primaryKey = held.primaryKey;
        if (same == held) {
          // What is erased here needs no write. If the backend has A and B and the store holds an
          // equal A and a C, then A is left alone, C is deleted and only B is written below. A row
          // that differs is deleted and written anew.
          wanted.erase(want);
          continue;
        }
      }
      (void)grantValueOrThrow(data_->deleteLocalOnlyRow(table, held.primaryKey));
    }
    for (const auto& [id, grant] : wanted) (void)grantValueOrThrow(data_->upsertLocalOnly(grant));
    return VoidResult{};
  });
}

QCoro::Task<Result<std::vector<UserPropertyAccessModel>>> AccessGrantRepositoryImpl::fetchTeamGrants(
    std::string landlordId) {
  // Opened before the request goes out, so that a grant becoming pending while the backend is
  // being read is noticed and spared when the answer is settled.
  RefreshWindow window(*data_);
  auto fetched = co_await remote_->fetchTeamGrants(landlordId);
  if (!fetched) {
    // Falling back still counts as a success for the caller; it becomes a failure only if the
    // local read fails too.
    co_return grantGuarded([&]() -> Result<std::vector<UserPropertyAccessModel>> {
      auto local = localFallback();
      appLog("Team grants read from the local store (" + std::to_string(local.size()) +
                 " rows): the backend could not be read: " + fetched.failure().message,
             LogLevel::warning);
      return local;
    });
  }
  co_return grantGuarded([&]() -> Result<std::vector<UserPropertyAccessModel>> {
    auto replaced = replaceLocalGrants(landlordId, fetched.value(), window);
    if (!replaced) return replaced.failure();
    if (!replaced.value()) return Failure::server("The team read was interrupted: nothing it read was written");
    // The grants are moved out only now, after the replacement has read them. The caller gets the
    // backend's list, not the local rows, so a spared pending grant can differ from what is
    // returned.
    return visibleTo(std::move(fetched.value().grants));
  });
}

}  // namespace tenvora
