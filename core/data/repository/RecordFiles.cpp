#include "core/data/repository/RecordFiles.h"

#include "core/data/models/ModelDictionary.h"
#include "core/data/repository/LocalStore.h"
#include "core/data/repository/RemoteTables.h"

namespace tenvora {

std::vector<std::string> remoteFilesOf(const StoredRecord& record) {
  std::vector<std::string> urls;
  auto add = [&urls](const std::optional<std::string>& ref) {
    if (ref && isRemoteFileRef(*ref)) urls.push_back(*ref);
  };
  if (const auto* p = std::get_if<Property>(&record); p && p->propertyPictureUrls) {
    for (const auto& ref : *p->propertyPictureUrls) add(ref);
  } else if (const auto* t = std::get_if<Tenant>(&record)) {
    add(t->tenantPictureUrl);
    add(t->tenantIdUrl);
  } else if (const auto* c = std::get_if<Contract>(&record)) {
    add(c->governmentContractUrl);
  }
  return urls;
}

std::vector<std::string> remoteFilesOfLocalRow(sqlite::Database& db, const std::string& localTable,
                                               std::int64_t localId) {
  if (localTable != "Property" && localTable != "Tenant" && localTable != "Contract") return {};
  const auto* adapter = localModelDictionary().byLocalTable(localTable);
  if (!adapter) return {};
  const auto rows = local_store::select(db, localTable, {Condition::eq(std::string(kLocalIdColumn), localId)});
  if (rows.empty()) return {};
  auto record = adapter->fromLocalAny(rows.front());
  if (!record) return {};
  return remoteFilesOf(record.value());
}

}  // namespace tenvora
