// The write side of PropertyRepositoryImpl: creation, bulk creation, updates with pictures, owners, deletion.
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

#include "core/foundation/AppLog.h"
#include "features/property/data/PropertyRepositoryImpl.h"
#include "features/property/domain/HierarchyWalks.h"

namespace tenvora {
namespace {
// The fixed texts go to fail as its third argument, next to the detailed reason. The create paths
// pass only the reason.
constexpr const char* kUpdateFailed = "Failed to update property locally";
constexpr const char* kDeleteFailed = "Failed to delete property locally";

// Because the source is a set, the resulting list for an "in" condition is sorted and holds each
// id once, however many records named it.
std::vector<sqlite::Value> valuesOf(const std::set<std::string>& ids) { return {ids.begin(), ids.end()}; }
}  // namespace

// Each image is handled on its own: a missing folder, a failed compression or a failed write is
// logged and skipped, and the loop goes on. The returned list can therefore be shorter than the
// input, or empty, and its positions need not match those of the images. Callers get no failure,
// only the paths that were really written.
QCoro::Task<std::vector<std::string>> PropertyRepositoryImpl::storeImagesLocally(std::vector<ImageBytes> images,
                                                                               std::string propertyId) {
  // Colons are not allowed in Windows file names, and a further dot would blur the extension. A
  // time of 10:20:30.123 becomes 10-20-30-123 in the name.
  static const QRegularExpression separators(QStringLiteral("[:.]"));
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const QString stamp = QString::fromStdString(clock_->now().toIso8601()).replace(separators, QStringLiteral("-"));
    // The loop index keeps the names of one call apart even when two images get the same time
    // stamp.
    const QString name = QStringLiteral("picture_%1_%2.jpg").arg(i).arg(stamp);
    auto target = pictures_.fileIn(propertyId, name, true);
    if (!target) {
      appLog("Error storing file locally: no safe picture folder for property " + propertyId, LogLevel::error);
      continue;
    }
    auto bytes = co_await compress_(images[i], name.toStdString());
    if (!bytes) {
      appLog("Error storing file locally: " + bytes.failure().message, LogLevel::error);
      continue;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target on commit. If any
    // step before that fails, the destructor drops the temporary file, so no half-written picture
    // appears under the final name.
    QSaveFile file(*target);
    const auto& data = bytes.value();
    // The conditions run in order and stop at the first failure. A short write counts as a failure
    // too, so commit is reached only when the full byte count was accepted.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) ||
        !file.commit()) {
      appLog("Error storing file locally: " + file.errorString().toStdString(), LogLevel::error);
      continue;
    }
    paths.push_back(target->toStdString());
  }
  co_return paths;
}

// The owner is resolved before anything is written, so a user without a usable owner id leaves no
// files or rows behind. The id is fixed next, because the picture folder, the record and the
// access grant all use it. On success the caller gets that id back.
QCoro::Task<Result<std::string>> PropertyRepositoryImpl::createProperty(UserEntity user, PropertyModel node,
                                                                        std::vector<ImageBytes> newImages) {
  auto owner = ownerIdOf(user);
  if (!owner) co_return fail("createProperty", owner.failure().message);
  // An empty id counts as missing and gets a generated one; a non-empty id is kept, so the caller
  // can choose it beforehand.
  const std::string id = node.propertyId && !node.propertyId->empty() ? *node.propertyId : newId_();
  node = node.copyWith({.propertyId = id, .userId = owner.value(), .createdBy = user.userId, .updatedAt = clock_->now()});
  if (!newImages.empty()) {
    std::vector<std::string> paths = co_await storeImagesLocally(std::move(newImages), id);
    // The stored paths replace whatever picture list the node came with; they are not appended.
    // Without new images the node's own list stays as it is.
    node.propertyPictureUrls = std::move(paths);
  }
  Property record = node.toStoredRecord(*clock_);
  auto stored = co_await data_->upsert(std::move(record));
  if (!stored) co_return fail("createProperty", stored.failure().message);
  appLog("Property " + id + " created locally and queued for sync.", LogLevel::info);
  // A creator who is not a landlord gets a separate access record for the new node. It is written
  // after the property, so a grant is never stored for a property whose own write failed.
  if (!user.isLandlord()) {
    UserPropertyAccess grant = grantOf(user.userId, id);
    auto granted = co_await data_->upsert(std::move(grant));
    if (!granted) co_return fail("createProperty", granted.failure().message);
    appLog("Automatically granted access for user " + user.userId + " to new property " + id + ".", LogLevel::info);
  }
  co_return id;
}

// Turns a list of generated nodes, linked by temporary keys, into stored records with real ids.
// Parents must come before their children in the list, since a key resolves only once its node has
// been visited. Each node is its own upsert, so a failure returns at once with the earlier nodes
// already stored.
QCoro::Task<VoidResult> PropertyRepositoryImpl::bulkCreateProperties(UserEntity user, std::vector<PropertyModel> nodes) {
  auto owner = ownerIdOf(user);
  if (!owner) co_return fail("bulkCreateProperties", owner.failure().message);
  std::unordered_map<std::string, std::string> keys;  // temporary key -> new id
  for (const auto& generated : nodes) {
    const std::string newId = newId_();
    const auto& parentKey = generated.parentId;
    // The key is the parent's key, an underscore and the name. A root "Tower" has the key "Tower";
    // its child "Floor 1", with parentId "Tower", gets "Tower_Floor 1"; a room below that must
    // carry parentId "Tower_Floor 1". Two siblings with the same name share a key, and the later
    // one takes it over.
    keys[parentKey ? *parentKey + "_" + generated.propertyName : generated.propertyName] = newId;
    std::optional<std::string> parent;
    if (parentKey) {
      auto it = keys.find(*parentKey);
      parent = it != keys.end() ? it->second : *parentKey;  // an existing node's id passes through
    }
    PropertyModel node = generated;
    node.propertyId = newId;
    node.userId = owner.value();
    node.parentId = parent;
    node.updatedAt = clock_->now();
    node.createdBy = user.userId;
    Property record = node.toStoredRecord(*clock_);
    auto stored = co_await data_->upsert(std::move(record));
    if (!stored) co_return fail("bulkCreateProperties", stored.failure().message);
    if (!user.isLandlord()) {
      UserPropertyAccess grant = grantOf(user.userId, newId);
      auto granted = co_await data_->upsert(std::move(grant));
      if (!granted) co_return fail("bulkCreateProperties", granted.failure().message);
    }
  }
  appLog("Successfully queued " + std::to_string(nodes.size()) + " properties for bulk creation.", LogLevel::info);
  co_return VoidResult{};
}

// Order matters here: the picture list is reduced, new files are stored, the row is written, and
// only then are removed files deleted. The returned node is the one written, with its new picture
// list and time stamp.
QCoro::Task<Result<PropertyModel>> PropertyRepositoryImpl::updateProperty(PropertyModel node,
                                                                          std::vector<ImageBytes> newImages,
                                                                          std::vector<std::string> removed) {
  if (!node.propertyId || node.propertyId->empty())
    co_return fail("updateProperty", "Property ID is required for updates", kUpdateFailed);
  const std::string id = *node.propertyId;
  // A node without a picture list is treated as having an empty one, so the stored record gets a
  // list in either case.
  std::vector<std::string> pictures = node.propertyPictureUrls.value_or(std::vector<std::string>{});
  std::vector<std::string> removedLocal;
  if (!removed.empty()) {
    // Entries that begin with "http" are remote and have no local file to delete here. They only
    // leave the picture list below, while the others are also kept for the file deletion after the
    // write.
    for (const auto& r : removed)
      if (!r.starts_with("http")) removedLocal.push_back(r);
    std::erase_if(pictures, [&](const std::string& p) { return std::find(removed.begin(), removed.end(), p) != removed.end(); });
  }
  if (!newImages.empty()) {
    std::vector<std::string> paths = co_await storeImagesLocally(std::move(newImages), id);
    // New paths go to the end, after the removal, so the surviving pictures keep their order. With
    // a, b, c stored, b removed and d added, the list becomes a, c, d.
    pictures.insert(pictures.end(), paths.begin(), paths.end());
    appLog("Added " + std::to_string(paths.size()) + " new local files to property. Will be uploaded during sync.",
           LogLevel::info);
  }
  node = node.copyWith({.propertyPictureUrls = pictures, .updatedAt = clock_->now()});
  Property record = node.toStoredRecord(*clock_);
  auto stored = co_await data_->upsert(std::move(record));
  if (!stored) co_return fail("updateProperty", stored.failure().message, kUpdateFailed);
  // Files go once the row no longer names them, so a failed write leaves the node's pictures whole.
  if (!removed.empty()) {
    if (!removedLocal.empty()) pictures_.deleteLocalFiles(removedLocal, id);
    appLog("Removed " + std::to_string(removed.size()) +
               " URLs from property. Local files deleted immediately, remote files will be deleted during sync.",
           LogLevel::info);
  }
  appLog("Property " + id + " updated locally and queued for sync. Files remain offline-first.", LogLevel::info);
  co_return node;
}

// The node's picture entries are read before the cascade, because the row that names them is gone
// afterwards. If no row has this id, the entry list stays empty and the cascade still runs.
QCoro::Task<VoidResult> PropertyRepositoryImpl::deleteProperty(std::string propertyId) {
  auto rows = data_->get<Property>({Condition::eq("propertyId", propertyId)});
  if (!rows) co_return fail("deleteProperty", rows.failure().message, kDeleteFailed);
  std::vector<std::string> entries;
  if (!rows.value().empty()) entries = rows.value().front().propertyPictureUrls.value_or(std::vector<std::string>{});
  auto cascade = co_await deletePropertyCascade(propertyId, CascadeMode::queued);
  if (!cascade) co_return fail("deleteProperty", cascade.failure().message, kDeleteFailed);
  // Files go once the rows are gone, so a failed cascade leaves the node whole.
  std::vector<std::string> local;
  int remote = 0;
  // Sorts the entries in one pass: remote ones are only counted for the log, local ones are
  // collected for deletion. The cast to void gives both arms of the conditional the same type,
  // since push_back returns void.
  for (const auto& e : entries) (e.starts_with("http") ? (void)++remote : local.push_back(e));
  if (!local.empty()) {
    pictures_.deleteLocalFiles(local, propertyId);
    appLog("Deleted " + std::to_string(local.size()) + " local files for property " + propertyId, LogLevel::info);
  }
  if (remote > 0)
    appLog(std::to_string(remote) + " remote files for property " + propertyId + " will be deleted during sync",
           LogLevel::info);
  appLog("Property " + propertyId +
             " deletion queued. Local files deleted immediately, remote files will be deleted during sync.",
         LogLevel::info);
  co_return VoidResult{};
}

// Planning, applying and cleaning up are separate steps. cascadeOf only reads, applyBatch makes
// the row changes, and finishCascade touches files only after the batch has succeeded. The mode
// decides the flag handed to applyBatch, which is true for queued.
QCoro::Task<VoidResult> PropertyRepositoryImpl::deletePropertyCascade(std::string propertyId, CascadeMode mode) {
  auto cascade = cascadeOf(propertyId);
  if (!cascade) co_return cascade.failure();
  auto applied = co_await data_->applyBatch(cascade.value().ops, mode == CascadeMode::queued);
  if (!applied) co_return applied.failure();
  finishCascade(cascade.value());
  co_return VoidResult{};
}

// Must run only after the cascade's operations were applied: it logs the deletions as done and
// removes the files of contracts and tenants. The pictures of the properties are not in this list;
// deleteProperty handles those of the node it was given.
void PropertyRepositoryImpl::finishCascade(const Cascade& cascade) {
  for (const auto& line : cascade.logLines) appLog(line, LogLevel::info);
  for (const auto& f : cascade.files) pictures_.deleteRecordFiles(f.field, f.recordId, {f.path});
}

// Builds the whole plan without changing anything: it finds the subtree, loads the records that
// hang on it, decides which tenants stay, then lists the operations node by node. Any failed read
// ends it before a plan exists. An empty plan is a success and means that no node was found.
Result<PropertyRepositoryImpl::Cascade> PropertyRepositoryImpl::cascadeOf(const std::string& propertyId) {
  // The subtree from one read of the node links, children before their parents.
  RecordQuery links;
  links.fields = {"propertyId", "parentId", "propertyName"};
  auto all = data_->get<Property>(links);
  if (!all) return all.failure();
  std::vector<PropertyModel> linkNodes;
  linkNodes.reserve(all.value().size());
  for (const auto& r : all.value()) linkNodes.push_back(PropertyModel::fromStoredRecord(r));
  const PropertyIndex index(linkNodes);
  std::vector<std::string> order;  // post-order: deepest first, the node itself last
  {
    // The seen set admits each id once, so a loop in the parent links cannot make the walk run
    // forever. It starts with the root, which a descendant could otherwise bring in again.
    std::unordered_set<std::string> seen{propertyId};
    // An explicit stack replaces recursion; each entry holds an id and the position of the next
    // child to visit. If A has children B and C, and B has child D, the order comes out as D, B,
    // C, A.
    std::vector<std::pair<std::string, std::size_t>> stack{{propertyId, 0}};
    while (!stack.empty()) {
      auto& [id, next] = stack.back();
      const auto& children = index.childrenOf(id);
      if (next < children.size()) {
        const PropertyModel* child = children[next++];
        // emplace_back may reallocate the stack and invalidate the references id and next. The
        // position is therefore advanced before this line, and the loop continues at once to fetch
        // the top again.
        if (child->propertyId && seen.insert(*child->propertyId).second) stack.emplace_back(*child->propertyId, 0);
        continue;
      }
      // An id without a row of its own is walked but not listed. The push must come before
      // pop_back, since id refers into the entry being removed.
      if (index.find(id)) order.push_back(id);
      stack.pop_back();
    }
  }
  Cascade cascade;
  if (order.empty()) return cascade;
  const std::set<std::string> subtree(order.begin(), order.end());
  const auto inSubtree = Condition::in("propertyId", valuesOf(subtree));

  auto nodeRows = data_->get<Property>({inSubtree});
  auto logs = data_->get<PropertyLog>({inSubtree});
  auto contracts = data_->get<Contract>({inSubtree});
  auto tenantsHere = data_->get<Tenant>({inSubtree});
  if (!nodeRows) return nodeRows.failure();
  if (!logs) return logs.failure();
  if (!contracts) return contracts.failure();
  if (!tenantsHere) return tenantsHere.failure();
  // Tenants are reached in two ways, through a contract in the subtree or through their own
  // assignment to one of its nodes. Both sources feed one set, so a tenant found twice is looked
  // up once.
  std::set<std::string> contractIds, tenantIds;
  for (const auto& c : contracts.value()) {
    if (c.contractId) contractIds.insert(*c.contractId);
    if (c.tenantId && !c.tenantId->empty()) tenantIds.insert(*c.tenantId);
  }
  for (const auto& t : tenantsHere.value())
    if (t.tenantId) tenantIds.insert(*t.tenantId);
  auto agreements = data_->get<Agreement>({Condition::in("contractId", valuesOf(contractIds))});
  if (!agreements) return agreements.failure();
  std::set<std::string> agreementIds;
  for (const auto& a : agreements.value())
    if (a.agreementId) agreementIds.insert(*a.agreementId);
  auto payments = data_->get<Payment>({Condition::in("agreementId", valuesOf(agreementIds))});
  auto tenants = data_->get<Tenant>({Condition::in("tenantId", valuesOf(tenantIds))});
  // Reads the contracts of these tenants anywhere, not just in the subtree; the ones outside
  // decide below who is kept.
  auto tenantContracts = data_->get<Contract>({Condition::in("tenantId", valuesOf(tenantIds))});
  if (!payments) return payments.failure();
  if (!tenants) return tenants.failure();
  if (!tenantContracts) return tenantContracts.failure();

  // A tenant who still rents or lives outside the subtree stays; only an assignment to a deleted node goes.
  std::set<std::string> keptTenants;
  // A contract without a property id counts as outside the subtree, so it also keeps its tenant.
  // For example, a tenant with one contract on a deleted room and one on a room elsewhere stays.
  for (const auto& c : tenantContracts.value())
    if (c.tenantId && (!c.propertyId || !subtree.count(*c.propertyId))) keptTenants.insert(*c.tenantId);
  for (const auto& t : tenants.value())
    if (t.tenantId && t.propertyId && !t.propertyId->empty() && !subtree.count(*t.propertyId))
      keptTenants.insert(*t.tenantId);

  // The maps group records by parent id so that the loop below needs no further reads. They hold
  // pointers into the query results, which must stay alive and unchanged until the plan is
  // complete.
  std::unordered_map<std::string, std::vector<const PropertyLog*>> logsOf;
  for (const auto& l : logs.value()) logsOf[l.propertyId.value_or("")].push_back(&l);
  std::unordered_map<std::string, std::vector<const Contract*>> contractsOf;
  for (const auto& c : contracts.value()) contractsOf[c.propertyId.value_or("")].push_back(&c);
  std::unordered_map<std::string, std::vector<const Agreement*>> agreementsOf;
  for (const auto& a : agreements.value()) agreementsOf[a.contractId.value_or("")].push_back(&a);
  std::unordered_map<std::string, std::vector<const Payment*>> paymentsOf;
  for (const auto& p : payments.value()) paymentsOf[p.agreementId.value_or("")].push_back(&p);
  std::unordered_map<std::string, const Tenant*> tenantById;
  for (const auto& t : tenants.value())
    if (t.tenantId) tenantById.emplace(*t.tenantId, &t);
  std::unordered_map<std::string, const Property*> rowById;
  for (const auto& r : nodeRows.value())
    if (r.propertyId) rowById.emplace(*r.propertyId, &r);

  auto& ops = cascade.ops;
  auto& files = cascade.files;
  auto& logLines = cascade.logLines;
  // A tenant may be met at several nodes of the subtree. This set lets only the first meeting add
  // operations, so there is one delete or one update per tenant.
  std::unordered_set<std::string> tenantsDone;
  // For each node the operations run from dependants to what they depend on: logs, payments,
  // agreements, contracts, tenants, then the node's row. As the order is deepest first, a child's
  // row also precedes its parent's. The boolean in an operation is true for a deletion and false
  // for a write.
  for (const auto& id : order) {
    for (const PropertyLog* l : logsOf[id]) {
      ops.push_back({*l, true});
      logLines.push_back("Deleted property log " + l->logId.value_or("") + " for property " + id);
    }
    std::set<std::string> nodeTenants;
    for (const Contract* c : contractsOf[id]) {
      if (c->tenantId && !c->tenantId->empty()) nodeTenants.insert(*c->tenantId);
      // Only local paths are listed, and the file itself is left alone at this point. Deleting it
      // here would lose the document if the batch failed later.
      if (c->contractId && c->governmentContractUrl && !c->governmentContractUrl->starts_with("http"))
        files.push_back({FileField::contractDocument, *c->contractId, *c->governmentContractUrl});
      for (const Agreement* a : agreementsOf[c->contractId.value_or("")]) {
        for (const Payment* p : paymentsOf[a->agreementId.value_or("")]) ops.push_back({*p, true});
        ops.push_back({*a, true});
      }
      ops.push_back({*c, true});
    }
    for (const auto& t : tenantsHere.value())
      if (t.propertyId == id && t.tenantId) nodeTenants.insert(*t.tenantId);
    for (const auto& tenantId : nodeTenants) {
      auto it = tenantById.find(tenantId);
      if (it == tenantById.end() || !tenantsDone.insert(tenantId).second) continue;
      const Tenant& tenant = *it->second;
      if (keptTenants.count(tenantId)) {
        // A kept tenant is changed only when the assignment points into the subtree. One who is
        // assigned elsewhere, or nowhere, and merely had a contract here gets no operation at all.
        if (tenant.propertyId && subtree.count(*tenant.propertyId)) {
          Tenant unassigned = tenant;
          unassigned.propertyId.reset();
          unassigned.updatedAt = clock_->now();
          ops.push_back({unassigned, false});
          logLines.push_back("Kept tenant " + tenantId + " who rents elsewhere; cleared the assignment to " + id);
        }
        continue;
      }
      if (tenant.tenantPictureUrl && !tenant.tenantPictureUrl->starts_with("http"))
        files.push_back({FileField::tenantPicture, tenantId, *tenant.tenantPictureUrl});
      if (tenant.tenantIdUrl && !tenant.tenantIdUrl->starts_with("http"))
        files.push_back({FileField::tenantIdDocument, tenantId, *tenant.tenantIdUrl});
      ops.push_back({tenant, true});
      logLines.push_back("Deleted tenant " + tenantId + " associated with property " + id);
    }
    if (auto it = rowById.find(id); it != rowById.end()) ops.push_back({*it->second, true});
  }
  return cascade;
}

// Shared path of the three owner operations: it loads the stored node, lets the callback edit the
// owner list in place, and writes the whole node back. Starting from the stored row keeps the
// other fields current. A missing list reaches the callback as an empty one.
QCoro::Task<Result<PropertyModel>> PropertyRepositoryImpl::changeOwners(std::string propertyId, OwnerChange change,
                                                                        std::string operation, std::string fixedMessage,
                                                                        std::string logLine) {
  auto rows = data_->get<Property>({Condition::eq("propertyId", propertyId)});
  if (!rows) co_return fail(operation, rows.failure().message, fixedMessage);
  if (rows.value().empty()) co_return fail(operation, "Property not found", fixedMessage);
  PropertyModel node = PropertyModel::fromStoredRecord(rows.value().front());
  std::vector<PropertyOwner> owners = node.owners.value_or(std::vector<PropertyOwner>{});
  change(owners);
  node = node.copyWith({.owners = owners, .updatedAt = clock_->now()});
  Property record = node.toStoredRecord(*clock_);
  auto stored = co_await data_->upsert(std::move(record));
  if (!stored) co_return fail(operation, stored.failure().message, fixedMessage);
  appLog(logLine, LogLevel::info);
  co_return node;
}

QCoro::Task<Result<PropertyModel>> PropertyRepositoryImpl::addOwner(std::string propertyId, PropertyOwner owner) {
  OwnerChange change = [owner](std::vector<PropertyOwner>& owners) {
    // A new primary owner first takes the mark from the others, so two owners are not primary at
    // once. A non-primary addition leaves the existing marks alone.
    if (owner.isPrimary)
      for (auto& o : owners) o.isPrimary = false;
    owners.push_back(owner);
  };
  std::string line = "Added owner to property " + propertyId + " and queued for sync.";
  auto r = co_await changeOwners(propertyId, std::move(change), "addOwner", "Failed to add owner to property",
                                 std::move(line));
  co_return r;
}

QCoro::Task<Result<PropertyModel>> PropertyRepositoryImpl::updateOwner(std::string propertyId, PropertyOwner owner) {
  OwnerChange change = [owner](std::vector<PropertyOwner>& owners) {
    auto at = std::find_if(owners.begin(), owners.end(), [&](const PropertyOwner& o) { return o.id == owner.id; });
    // The position is kept as an index and stays valid, because the loop below changes only flags.
    // With a primary and b not, updating b to primary clears a and replaces b at index 1; an
    // unknown id is appended instead.
    const auto index = at == owners.end() ? std::optional<std::size_t>() : std::size_t(at - owners.begin());
    if (owner.isPrimary)
      for (auto& o : owners)
        if (o.id != owner.id) o.isPrimary = false;
    if (index) owners[*index] = owner;
    else owners.push_back(owner);
  };
  std::string line = "Updated owner " + owner.id + " for property " + propertyId + ".";
  auto r = co_await changeOwners(propertyId, std::move(change), "updateOwner", "Failed to update owner in property",
                                 std::move(line));
  co_return r;
}

QCoro::Task<Result<PropertyModel>> PropertyRepositoryImpl::removeOwner(std::string propertyId, std::string ownerId) {
  OwnerChange change = [ownerId](std::vector<PropertyOwner>& owners) {
    // An id that matches no owner removes nothing, yet the node is still written with a new time
    // stamp and the call succeeds.
    std::erase_if(owners, [&](const PropertyOwner& o) { return o.id == ownerId; });
  };
  std::string line = "Removed owner " + ownerId + " from property " + propertyId + " and queued for sync.";
  auto r = co_await changeOwners(propertyId, std::move(change), "removeOwner", "Failed to remove owner from property",
                                 std::move(line));
  co_return r;
}

QCoro::Task<VoidResult> PropertyRepositoryImpl::clearLocalCache() {
  auto rows = data_->get<Property>();
  if (!rows) co_return fail("clearLocalCache", rows.failure().message);
  // The rows are read before the batch, and the callback uses them by reference while it runs. The
  // first failed deletion ends the loop, and its failure becomes the callback's result.
  auto cleared = data_->localOnlyBatch([&]() -> VoidResult {
    for (const auto& r : rows.value())
      if (auto d = data_->deleteLocalOnly(r); !d) return d.failure();
    return {};
  });
  if (!cleared) co_return fail("clearLocalCache", cleared.failure().message);
  appLog("Successfully cleared properties from local cache only", LogLevel::info);
  co_return VoidResult{};
}

}  // namespace tenvora
