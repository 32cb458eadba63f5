#include "core/data/repository/RecordFiles.h"

#include "core/data/models/ModelDictionary.h"
#include "core/data/repository/LocalStore.h"
#include "core/data/repository/RemoteTables.h"
#include "core/data/sync/FileRefs.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

std::vector<std::string> remoteFilesOf(const StoredRecord& record, std::string_view storageEndpoint) {
  std::vector<std::string> urls;
  auto add = [&](const std::optional<std::string>& ref, FileField field, const std::optional<std::string>& id) {
    if (!ref || !isRemoteFileRef(*ref)) return;
    // A row may name any URL; only the record's own objects are ever noted for removal.
    if (!id || !ownStorageObject(*ref, field, *id, storageEndpoint)) {
      appLog("⚠️ Not noting " + urlForLog(*ref) + " for removal: no object of " + id.value_or("a record without id"),
             LogLevel::warning);
      return;
    }
    urls.push_back(*ref);
  };
  if (const auto* p = std::get_if<Property>(&record); p && p->propertyPictureUrls) {
    for (const auto& ref : *p->propertyPictureUrls) add(ref, FileField::propertyPicture, p->propertyId);
  } else if (const auto* t = std::get_if<Tenant>(&record)) {
    add(t->tenantPictureUrl, FileField::tenantPicture, t->tenantId);
    add(t->tenantIdUrl, FileField::tenantIdDocument, t->tenantId);
  } else if (const auto* c = std::get_if<Contract>(&record)) {
    add(c->governmentContractUrl, FileField::contractDocument, c->contractId);
  }
  return urls;
}

std::vector<std::string> remoteFilesOfLocalRow(sqlite::Database& db, const std::string& localTable,
                                               std::int64_t localId, std::string_view storageEndpoint) {
  if (localTable != "Property" && localTable != "Tenant" && localTable != "Contract") return {};
  const auto* adapter = localModelDictionary().byLocalTable(localTable);
  if (!adapter) return {};
  const auto rows = local_store::select(db, localTable, {Condition::eq(std::string(kLocalIdColumn), localId)});
  if (rows.empty()) return {};
  auto record = adapter->fromLocalAny(rows.front());
  if (!record) return {};
  return remoteFilesOf(record.value(), storageEndpoint);
}

}  // namespace tenvora
