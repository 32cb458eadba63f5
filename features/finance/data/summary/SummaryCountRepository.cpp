/*
 * Computes property and lease counts for the signed-in user, per node and as portfolio totals.
 * Both paths resolve the user and the owner, fetch the visible properties, then read the owner's
 * active contracts on them. The per-node path hands these rows to a worker thread that builds the
 * figures of all node types, and requests with the same store stamp and account can join that work
 * while it is registered. The totals path counts inside its own coroutine and shares nothing.
 */
#include "features/finance/data/summary/SummaryCountRepository.h"

#include <QCoroFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/EnumNames.h"
#include "features/auth/domain/UserSession.h"
#include "features/finance/data/summary/ActiveLeases.h"
#include "features/finance/data/summary/NodeCounts.h"
#include "features/property/domain/PropertyRepository.h"

namespace tenvora {
namespace {

Failure countsFailure(const std::string& error) {
  appLog("Error computing hierarchical asset counts: " + error, LogLevel::error);
  return Failure::server("Failed to compute asset counts: " + error);
}

Failure totalsFailure(const std::string& error) {
  appLog("Error in getTotalAssetCounts: " + error, LogLevel::error);
  return Failure::server("Failed to get total asset counts: " + error);
}

}  // namespace

SummaryCountRepository::SummaryCountRepository(std::shared_ptr<DataRepository> data,
                                               std::shared_ptr<UserSession> session,
                                               std::shared_ptr<PropertyRepository> properties)
    : data_(std::move(data)), session_(std::move(session)), properties_(std::move(properties)) {}

QCoro::Task<Result<std::vector<SummaryCountModel>>> SummaryCountRepository::computeCounts(PropertyType type) {
  const std::optional<UserModel> user = session_ ? session_->user() : std::nullopt;
  if (!user) co_return countsFailure("User not authenticated");
  const auto owner = summaryOwnerId(*user);
  if (!owner) co_return countsFailure("Owner of the account not found");
  appLog("Computing local hierarchical summary for user " + user->userId + ", type: " + std::string(enumName(type)));
  // Whose rows count depends on the account as well as on the store.
  const std::string account = user->userId + "\n" + *owner + "\n" +
                              (user->role ? std::string(enumName(*user->role)) : std::string());
  // Taken before any row is read: a change made during the reads then gives later requests a
  // different stamp, so they do not join figures built on older rows.
  const std::optional<StoreStamp> stamp = storeStamp(*data_);
  // Held by the frame: the repository may be gone when the worker answers.
  const std::shared_ptr<Shared> shared = shared_;
  QFuture<Result<CountsByType>> counts;
  int computation = 0;
  const auto& running = shared->running;
  // The stamp must exist as well as match, because two empty optionals compare equal and would
  // make an unreadable store look unchanged.
  if (stamp && running && running->stamp == stamp && running->account == account) {
    counts = running->counts;
    computation = running->number;
  } else {
    UserEntity entity = *user;
    auto visible = co_await properties_->getProperties(entity, false);
    if (!visible.ok()) co_return countsFailure(visible.failure().message);
    std::vector<PropertyModel> nodes = std::move(visible.value());
    if (nodes.empty()) co_return std::vector<SummaryCountModel>{};
    std::unordered_set<std::string> ids;
    for (const auto& p : nodes)
      if (p.propertyId) ids.insert(*p.propertyId);
    // The contracts are read here, before the worker starts, so the worker itself never touches
    // the store and needs only the values moved into it.
    auto leases = activeContracts(*data_, *owner, ids);
    if (!leases.ok()) co_return countsFailure(leases.failure().message);
    std::vector<std::string> leasedUnits;
    leasedUnits.reserve(leases.value().size());
    // One entry per lease, not per unit: a unit with two open leases appears twice and the worker
    // counts 2 tenants for it.
    for (auto& c : leases.value()) leasedUnits.push_back(std::move(*c.propertyId));
    computation = ++shared->computations;
    auto work = [nodes = std::move(nodes), leasedUnits = std::move(leasedUnits)]() -> Result<CountsByType> {
      // An exception becomes a failure value, so each request sharing the future gets the same
      // ordinary answer instead of a rethrown exception.
      try {
        std::unordered_map<std::string, int> tenantsByProperty;
        for (const auto& unit : leasedUnits) ++tenantsByProperty[unit];
        CountsByType byType;
        // Models are grouped by node type because one computation serves requests for different
        // types; each request picks its own group below.
        for (auto& model : computeNodeCounts(nodes, tenantsByProperty))
          byType[model.propertyType].push_back(std::move(model));
        return byType;
      } catch (const std::exception& e) {
        return Failure::server(e.what());
      }
    };
    counts = QtConcurrent::run(std::move(work));
    // Registered only once the future exists, so a later request that matches always has something
    // to wait on.
    shared->running = Running{account, stamp, counts, computation};
  }
  co_await counts;
  // Dropped when the event loop next turns, never later: requests made in one stretch of work share it even when
  // the worker was done before the first of them waited, and finished figures are not handed out again.
  QTimer::singleShot(0, [weak = std::weak_ptr<Shared>(shared), computation] {
    // The number check matters when a newer computation has replaced this one: a timer from
    // computation 1 must not drop the entry of computation 2. The weak pointer keeps the timer
    // from prolonging the shared state's life.
    const auto held = weak.lock();
    if (held && held->running && held->running->number == computation) held->running.reset();
  });
  // Reads a copy and leaves the result in the future, since other requests may still be waiting to
  // read it.
  const Result<CountsByType> computed = counts.result();
  if (!computed.ok()) co_return countsFailure(computed.failure().message);
  const CountsByType& all = computed.value();
  const auto found = all.find(type);
  // A type with no nodes has no group in the map; that is an empty list, not a failure.
  std::vector<SummaryCountModel> out = found == all.end() ? std::vector<SummaryCountModel>{} : found->second;
  appLog("Computed " + std::to_string(out.size()) + " summaries of type " + std::string(enumName(type)));
  co_return out;
}

SummaryCountTotalsRepository::SummaryCountTotalsRepository(std::shared_ptr<DataRepository> data,
                                                           std::shared_ptr<UserSession> session,
                                                           std::shared_ptr<PropertyRepository> properties)
    : data_(std::move(data)), session_(std::move(session)), properties_(std::move(properties)) {}

// Tallies the visible nodes by type in one pass, without walking the tree. The requested count
// type is only copied into the answer and does not change which figures are computed. A user with
// no visible properties gets zeros.
QCoro::Task<Result<SummaryCountTotalModel>> SummaryCountTotalsRepository::getTotalAssetCounts(CountType type) {
  const std::optional<UserModel> user = session_ ? session_->user() : std::nullopt;
  if (!user) co_return totalsFailure("User not authenticated");
  const auto owner = summaryOwnerId(*user);
  if (!owner) co_return totalsFailure("Owner of the account not found");
  appLog("Computing local total summary counts for user " + user->userId + ", type " + std::string(enumName(type)) +
         ".");
  UserEntity entity = *user;
  auto visible = co_await properties_->getProperties(entity, false);
  if (!visible.ok()) co_return totalsFailure(visible.failure().message);

  SummaryCountTotalModel model;
  model.totalCountType = type;
  std::unordered_set<std::string> ids;
  for (const auto& p : visible.value()) {
    // The id is collected before the type is checked, so leases on a node of unknown type still
    // count as tenants although the node adds to no total.
    if (p.propertyId) ids.insert(*p.propertyId);
    // Hides the parameter of the same name inside the loop; the requested count type has already
    // been stored in the model.
    const auto type = p.propertyType ? enumByNameIgnoreCase<PropertyType>(*p.propertyType) : std::nullopt;
    if (!type) continue;
    switch (*type) {
      case PropertyType::site: ++model.totalSites; break;
      case PropertyType::building: ++model.totalBuildings; break;
      case PropertyType::floor: ++model.totalFloors; break;
      case PropertyType::room: ++model.totalRooms; break;
    }
  }
  // Without ids the filter would reject each contract, so the query is skipped and the tenant
  // total stays 0.
  if (!ids.empty()) {
    auto leases = activeContracts(*data_, *owner, ids);
    if (!leases.ok()) co_return totalsFailure(leases.failure().message);
    model.totalTenants = static_cast<int>(leases.value().size());
  }
  co_return model;
}

QCoro::Task<> SummaryCountTotalsRepository::clearCache() {
  appLog("SummaryCountTotalsRepository: clearCache called (No-op).");
  co_return;
}

}  // namespace tenvora
