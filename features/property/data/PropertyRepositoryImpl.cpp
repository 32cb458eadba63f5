// The read side of PropertyRepositoryImpl: the visible tree, the refresh and its purges, the picture cache.
#include "features/property/data/PropertyRepositoryImpl.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "core/data/models/StoredForm.h"
#include "core/data/sync/FileRefs.h"
#include "core/data/sync/StorageObjects.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"
#include "features/property/data/LocalVisibleProperties.h"
#include "features/property/domain/PropertyLogModel.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/domain/VisibleProperties.h"
#include "features/property/domain/VisibleSet.h"

namespace tenvora {
namespace {

const std::string kNodes = "properties", kLogs = "property_logs";

std::vector<PropertyModel> nodesOf(const std::vector<Property>& rows) {
  std::vector<PropertyModel> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(PropertyModel::fromStoredRecord(r));
  return out;
}

// Backend log rows as they are written locally (or why one does not read), made on a worker.
QCoro::Task<std::vector<Result<PropertyLog>>> logsAsStored(std::vector<Json>& taken, DateTime nowUtc) {
  QFuture<std::vector<Result<PropertyLog>>> read = QtConcurrent::run([rows = std::move(taken), nowUtc]() mutable {
    const FixedClock clock(nowUtc);
    std::vector<Result<PropertyLog>> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
      auto log = PropertyLogModel::fromJson(row, clock);
      out.push_back(log ? Result<PropertyLog>(log.value().toStoredRecord(clock)) : Result<PropertyLog>(log.failure()));
    }
    std::vector<Json>().swap(rows);
    return out;
  });
  co_await read;
  co_return read.takeResult();
}

}  // namespace

PropertyRepositoryImpl::PropertyRepositoryImpl(std::shared_ptr<DataRepository> data,
                                               std::shared_ptr<PropertyRemoteDataSource> remote,
                                               std::shared_ptr<UserSession> session,
                                               std::function<std::string()> newId, Options options)
    : data_(std::move(data)),
      remote_(std::move(remote)),
      session_(std::move(session)),
      newId_(newId ? std::move(newId) : std::function<std::string()>(newUuid)),
      clock_(options.clock ? std::move(options.clock) : systemClock()),
      compress_(options.compress ? std::move(options.compress) : defaultImageCompressor()),
      pictures_(options.picturesRoot.isEmpty() ? picturesRoot() : options.picturesRoot) {}

Failure PropertyRepositoryImpl::fail(const std::string& operation, const std::string& message,
                                     const std::optional<std::string>& fixed) const {
  // No stack traces in C++: the operation (and, under a fixed message, the cause) stands in for it.
  const std::string shown = fixed.value_or(message);
  std::string where = "\n    at PropertyRepositoryImpl." + operation;
  if (fixed) where += " (" + message + ")";
  appLog("Error in PropertyRepositoryImpl: " + shown + where, LogLevel::error);
  return Failure::server(shown);
}

Result<std::string> PropertyRepositoryImpl::ownerIdOf(const UserEntity& user) const {
  auto owner = user.ownerId();
  if (!owner || owner->empty())
    return Failure::server("User " + user.userId + " is a team member without an inviting landlord (createdBy)");
  return *owner;
}

UserPropertyAccess PropertyRepositoryImpl::grantOf(const std::string& userId, const std::string& propertyId) const {
  UserPropertyAccess grant;
  grant.id = userId + "_" + propertyId;
  grant.userId = userId;
  grant.propertyId = propertyId;
  return grant;
}

// ----- local reads -----

QCoro::Task<Result<std::set<std::string>>> PropertyRepositoryImpl::localAccessiblePropertyIds(std::string userId) {
  auto ids = localGrantedVisible(*data_, userId);
  if (!ids) co_return fail("localAccessiblePropertyIds", ids.failure().message);
  co_return ids;
}

Result<std::vector<PropertyModel>> PropertyRepositoryImpl::localVisible(const UserEntity& user,
                                                                        const std::string& ownerId) {
  auto rows = localVisibleRows(data_, user, ownerId);
  if (!rows) return rows.failure();
  return UnitOrdering::sortUnits(nodesOf(rows.value()));
}

QCoro::Task<Result<std::vector<PropertyModel>>> PropertyRepositoryImpl::getProperties(UserEntity user,
                                                                                      bool remoteRefresh) {
  auto owner = ownerIdOf(user);
  if (!owner) co_return fail("getProperties", owner.failure().message);
  if (!remoteRefresh) {
    // Taken before the read: a write while it runs makes the next call read again.
    const std::optional<StoreStamp> stamp = storeStamp(*data_);
    RowReader reader = rowReaderOf(user, owner.value());
    if (stamp && lastTree_ && lastTree_->stamp == *stamp && lastTree_->reader == reader) {
      std::vector<PropertyModel> copy = lastTree_->nodes;  // co_return of a member would move it out
      co_return copy;
    }
    ++localTreeReads_;
    auto local = localVisible(user, owner.value());
    if (!local) co_return fail("getProperties", local.failure().message);
    if (stamp) lastTree_ = LocalTree{std::move(reader), *stamp, local.value()};
    co_return local;
  }
  auto refreshed = co_await remoteVisible(user, owner.value());
  if (!refreshed) co_return fail("getProperties", refreshed.failure().message);
  co_return refreshed;
}

// ----- the refresh -----

QCoro::Task<Result<std::vector<PropertyModel>>> PropertyRepositoryImpl::remoteVisible(UserEntity user,
                                                                                      std::string ownerId) {
  // Opened before the read: a node or log pending at any moment from here to the write keeps its local state.
  RefreshWindow window(*data_);
  const Failure interrupted = Failure::server("The refresh was interrupted: nothing it read was written");
  // 1-2: every page of the owner's nodes, narrowed to the grants of an invited user. Nothing local changes
  // before all of it has arrived. A row that does not read keeps its local copy and counts as present.
  auto fetched = co_await remote_->fetchPropertiesByOwner(ownerId);
  if (!fetched) co_return fetched.failure();
  std::vector<PropertyModel> nodes = std::move(fetched.value().nodes);
  std::set<std::string> unreadable = std::move(fetched.value().unreadableIds);
  if (!user.isLandlord()) {
    auto grants = co_await remote_->fetchAccessiblePropertyIds(user.userId);
    if (!grants) co_return grants.failure();
    const std::set<std::string> granted(grants.value().begin(), grants.value().end());
    const auto visible = visiblePropertyIds(nodes, granted);
    std::vector<PropertyModel> kept;
    for (auto& n : nodes)
      if (n.propertyId && visible.count(*n.propertyId)) kept.push_back(std::move(n));
    nodes = std::move(kept);
    // An unreadable row is in scope when it is granted or the parent of a visible node.
    std::set<std::string> inScope;
    for (const auto& n : nodes)
      if (n.parentId && unreadable.count(*n.parentId)) inScope.insert(*n.parentId);
    for (const auto& id : unreadable)
      if (granted.count(id)) inScope.insert(id);
    unreadable = std::move(inScope);
    if (nodes.empty() && unreadable.empty()) {
      appLog("Remote sync indicates invited user " + user.userId +
                 " has no accessible properties. Purging all locally cached accessible properties for this user.",
             LogLevel::info);
      std::vector<Cascade> done;
      auto purged = window.settle([&] { return purgeInvitedUserCache(user.userId, window, done); },
                                  [&] {
                                    for (const auto& c : done) finishCascade(c);
                                  });
      if (!purged) co_return purged.failure();
      if (!purged.value()) co_return interrupted;
      co_return std::vector<PropertyModel>{};
    }
  }
  std::vector<std::string> ids;
  for (const auto& n : nodes)
    if (n.propertyId) ids.push_back(*n.propertyId);

  // 5: the logs of the visible nodes; a failure here is only logged.
  std::vector<Json> logRows;
  if (!ids.empty()) {
    appLog("📥 Fetching Property Logs for " + std::to_string(ids.size()) + " properties...", LogLevel::info);
    auto logs = co_await remote_->fetchPropertyLogs(ids);
    if (logs) {
      logRows = std::move(logs).value();
      appLog("📥 Received " + std::to_string(logRows.size()) + " Property Logs from server", LogLevel::info);
    } else {
      appLog("❌ Error fetching Property Logs: " + logs.failure().message + "\n    at PropertyRepositoryImpl.getProperties",
             LogLevel::error);
    }
  }

  // 6: pictures, one after another, for the nodes no edit touched; a download only adds a file.
  std::unordered_map<std::string, std::vector<std::string>> downloaded;
  for (auto& node : nodes) {
    if (window.touched(kNodes, node.propertyId)) continue;
    std::vector<std::string> kept;
    for (const auto& entry : node.propertyPictureUrls.value_or(std::vector<std::string>{})) {
      auto cached = co_await downloadPropertyImage(entry, *node.propertyId);
      if (cached) kept.push_back(std::move(*cached));
    }
    downloaded[*node.propertyId] = std::move(kept);
  }

  // The logs read on a worker, with this moment as the "now" of what they lack.
  const DateTime logsNow = clock_->nowUtc();
  std::vector<Result<PropertyLog>> logs = co_await logsAsStored(logRows, logsNow);

  // 4, 7-8: every change of the refresh, settled: the revived nodes' deletes, the logs, the nodes, the purge;
  // the stale pictures of the nodes written go once that has committed.
  auto keepsLocal = [&](const std::string& id) { return unreadable.count(id) > 0 || window.spared(kNodes, id); };
  std::vector<PropertyModel> result;
  result.reserve(nodes.size());
  std::vector<std::pair<std::string, std::vector<std::string>>> sweeps;  // node id, the files it keeps
  const std::function<VoidResult()> writes = [&]() -> VoidResult {
    // A node written anew here after its delete was queued loses that delete; a node deleted here and not
    // written since stays deleted until the sync sends the delete.
    data_->cancelDeletesOfRevived("Property", "property_id", ids);
    int saved = 0;
    for (auto& log : logs) {
      if (!log) {
        appLog("⚠️ Failed to save Property Log: " + log.failure().message, LogLevel::warning);
        continue;
      }
      if (window.touched(kLogs, log.value().logId)) continue;
      auto stored = data_->upsertLocalOnly(std::move(log).value());
      if (!stored) {
        appLog("⚠️ Failed to save Property Log: " + stored.failure().message, LogLevel::warning);
        continue;
      }
      ++saved;
    }
    if (!logs.empty())
      appLog("✅ Successfully synced " + std::to_string(saved) + " Property Logs", LogLevel::info);
    std::set<std::string> remoteIds = unreadable;
    // The local rows, read once: the pictures they name, and the owner's as the purge's candidates.
    auto local = data_->get<Property>();
    if (!local) return local.failure();
    std::unordered_map<std::string, std::vector<std::string>> localPictures;
    std::vector<Property> owners;
    for (auto& row : local.value()) {
      if (row.propertyId && row.propertyPictureUrls) {
        auto& named = localPictures[*row.propertyId];
        named.insert(named.end(), row.propertyPictureUrls->begin(), row.propertyPictureUrls->end());
      }
      if (row.userId == ownerId) owners.push_back(std::move(row));
    }
    for (auto& node : nodes) {
      if (node.propertyId) remoteIds.insert(*node.propertyId);
      if (window.touched(kNodes, node.propertyId)) continue;  // listed from the store below
      auto& kept = downloaded[*node.propertyId];
      // Files the local row still names survive too, so no row kept on a failure names a swept file.
      std::vector<std::string> keep = kept;
      if (auto named = localPictures.find(*node.propertyId); named != localPictures.end())
        keep.insert(keep.end(), named->second.begin(), named->second.end());
      if (node.propertyPictureUrls) node.propertyPictureUrls = kept;
      auto stored = data_->upsertLocalOnly(node.toStoredRecord(*clock_));
      if (!stored) return stored.failure();
      sweeps.emplace_back(*node.propertyId, std::move(keep));
      result.push_back(PropertyModel::fromStoredRecord(storedForm(stored.value())));
    }
    auto purged = purgeDeletedOnRemote(owners, remoteIds, keepsLocal);
    if (!purged) return purged.failure();
    return {};
  };
  const std::function<void()> sweep = [&] {
    for (const auto& [id, keep] : sweeps) pictures_.collectStaleImages(keep, id);
  };
  // On the store's worker: thousands of rows, and the window answers meanwhile.
  auto written = co_await window.settleOnWorker(writes, sweep);
  if (!written) co_return written.failure();
  if (!written.value()) co_return interrupted;
  if (!unreadable.empty() || !window.sparesNone(kNodes)) appendKeptLocalNodes(user, ownerId, keepsLocal, result);
  co_return UnitOrdering::sortUnits(result);
}

void PropertyRepositoryImpl::appendKeptLocalNodes(const UserEntity& user, const std::string& ownerId,
                                                  const std::function<bool(const std::string&)>& kept,
                                                  std::vector<PropertyModel>& result) {
  // A node made here whose upsert is still queued is unknown to the backend, not gone from it; a node that
  // kept its local state (touched, or its backend row unreadable) is listed as stored.
  std::unordered_set<std::string> listed;
  for (const auto& n : result)
    if (n.propertyId) listed.insert(*n.propertyId);
  auto local = localVisible(user, ownerId);
  if (!local) {
    appLog("⚠️ Could not read the unsent local properties: " + local.failure().message, LogLevel::warning);
    return;
  }
  for (auto& n : local.value())
    if (n.propertyId && !listed.count(*n.propertyId) && kept(*n.propertyId)) result.push_back(std::move(n));
}

Result<int> PropertyRepositoryImpl::purgeDeletedOnRemote(const std::vector<Property>& local,
                                                         const std::set<std::string>& remoteIds,
                                                         const std::function<bool(const std::string&)>& spared) {
  if (remoteIds.empty() && !local.empty()) {
    appLog("Remote fetch for properties returned empty, but local data exists. Aborting purge to prevent data loss.",
           LogLevel::warning);
    return 0;
  }
  int purged = 0;
  std::unordered_set<std::string> done;
  for (const auto& row : local) {
    if (!row.propertyId || remoteIds.count(*row.propertyId) || !done.insert(*row.propertyId).second) continue;
    const std::string& id = *row.propertyId;
    if (spared(id)) {
      appLog("Skipping purge of property " + id + " because it has pending sync operations.", LogLevel::info);
      continue;
    }
    auto deleted = data_->deleteLocalOnly(row);
    if (!deleted) return deleted.failure();
    ++purged;
    appLog("Purged property " + id + " from local cache as it was deleted on remote.", LogLevel::info);
  }
  return purged;
}

VoidResult PropertyRepositoryImpl::purgeInvitedUserCache(const std::string& userId, const RefreshWindow& window,
                                                          std::vector<Cascade>& done) {
  auto grants = data_->get<UserPropertyAccess>({Condition::eq("userId", userId)});
  if (!grants) return grants.failure();
  if (grants.value().empty()) {
    appLog("No local UserPropertyAccess rows for invited user " + userId + " — nothing to purge locally.",
           LogLevel::info);
    return {};
  }
  std::set<std::string> ids;
  for (const auto& g : grants.value())
    if (!g.propertyId.empty()) ids.insert(g.propertyId);
  if (ids.empty()) return {};
  appLog("Found " + std::to_string(ids.size()) + " properties to purge for user " + userId + ".", LogLevel::info);
  std::set<std::string> deleted;
  for (const auto& id : ids) {
    // The whole cascade or nothing: a room with an unsent edit keeps its floor, building and site.
    auto cascade = cascadeOf(id);
    const bool pending = cascade && std::any_of(cascade.value().ops.begin(), cascade.value().ops.end(),
                                                [&](const BatchOp& op) { return window.spared(op.record); });
    if (pending) {
      appLog("Skipping purge of property " + id + " for invited user " + userId +
                 " because it has pending sync operations.",
             LogLevel::info);
      continue;
    }
    auto applied = cascade ? data_->applyLocalOnlyBatch(cascade.value().ops) : VoidResult(cascade.failure());
    if (!applied) {
      appLog("Error while purging local property " + id + " for invited user " + userId + ": " +
                 applied.failure().message + "\n    at PropertyRepositoryImpl.purgeInvitedUserCache",
             LogLevel::error);
      continue;
    }
    done.push_back(std::move(cascade).value());
    deleted.insert(id);
    appLog("Successfully purged local cache of property " + id + " for invited user " + userId + ".", LogLevel::info);
  }
  if (deleted.empty()) {
    appLog("No properties were deleted for user " + userId + "; skipping access grants removal.", LogLevel::info);
    return {};
  }
  std::vector<UserPropertyAccess> taken;
  for (const auto& g : grants.value())
    if (deleted.count(g.propertyId) && !window.spared(g)) taken.push_back(g);
  appLog("Removing " + std::to_string(taken.size()) + " access grants for deleted properties for user " + userId,
         LogLevel::info);
  for (const auto& g : taken) {
    auto removed = data_->deleteLocalOnly(g);
    if (!removed)
      appLog("Error deleting access grant for user " + userId + ", property " + g.propertyId + ": " +
                 removed.failure().message + "\n    at PropertyRepositoryImpl.purgeInvitedUserCache",
             LogLevel::error);
  }
  appLog("Completed purge for invited user " + userId + " — deleted " + std::to_string(deleted.size()) +
             " properties and " + std::to_string(taken.size()) + " grants.",
         LogLevel::info);
  return {};
}

QCoro::Task<std::optional<std::string>> PropertyRepositoryImpl::downloadPropertyImage(std::string entry,
                                                                                     std::string propertyId) {
  // Only an object of this node's own pictures in our storage: a local path, another host, bucket or record
  // never enters the local row.
  const auto object = ownStorageObject(entry, FileField::propertyPicture, propertyId, remote_->storageEndpoint());
  if (!object) {
    appLog("⚠️ Dropped a picture reference of property " + propertyId + ": no picture of this node in our storage",
           LogLevel::warning);
    co_return std::nullopt;
  }
  const QString& name = object->fileName;
  auto target = pictures_.fileIn(propertyId, name, true);
  if (!target) {
    appLog("⚠️ Picture left as a link (unsafe node id or file name): " + entry, LogLevel::warning);
    co_return entry;
  }
  if (QFileInfo::exists(*target)) co_return target->toStdString();
  appLog("⬇️ Downloading new image: " + name.toStdString(), LogLevel::debug);
  auto bytes = co_await remote_->downloadPropertyFile(object->objectPath);
  if (!bytes) {
    appLog("❌ Failed to download property file from " + entry + ": " + bytes.failure().message, LogLevel::error);
    co_return entry;
  }
  QSaveFile file(*target);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.value().data(), static_cast<qint64>(bytes.value().size())) !=
          static_cast<qint64>(bytes.value().size()) ||
      !file.commit()) {
    appLog("❌ Failed to download property file from " + entry + ": " + file.errorString().toStdString(),
           LogLevel::error);
    co_return entry;
  }
  co_return target->toStdString();
}

}  // namespace tenvora
