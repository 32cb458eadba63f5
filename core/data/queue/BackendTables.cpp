/*
 * Holds the fixed lists that tie a model name to its backend table, its key and the records its
 * rows depend on. Lookups scan these short lists and compare exact text; an unknown name gives a
 * null pointer, an empty list or the fallback column, not an error. The lists are function-local
 * statics, so pointers and references handed out stay valid while the program runs.
 */
#include "core/data/queue/BackendTables.h"

#include "core/foundation/Uuid.h"

namespace tenvora {

const std::vector<BackendTable>& backendTables() {
  static const std::vector<BackendTable> tables{
      {"Property", "properties", "property_id", "propertyId"},
      {"PropertyLog", "property_logs", "log_id", "logId"},
      {"Tenant", "tenants", "tenant_id", "tenantId"},
      {"UserPropertyAccess", "user_property_access", "id", "id"},
      {"Contract", "lease_contracts", "contract_id", "contractId"},
      {"Agreement", "lease_agreements", "agreement_id", "agreementId"},
      {"Payment", "lease_payments", "payment_id", "paymentId"},
  };
  return tables;
}

const BackendTable* backendTableByName(std::string_view table) {
  for (const auto& t : backendTables())
    if (t.table == table) return &t;
  return nullptr;
}

const BackendTable* backendTableByModel(std::string_view modelType) {
  for (const auto& t : backendTables())
    if (t.modelType == modelType) return &t;
  return nullptr;
}

const std::vector<ParentReference>& parentReferencesOf(std::string_view table) {
  static const std::vector<ParentReference> none;
  static const std::vector<std::pair<std::string_view, std::vector<ParentReference>>> references{
      {"properties", {{"parent_id", "properties", "Property"}}},
      {"property_logs", {{"property_id", "properties", "Property"}}},
      {"lease_contracts", {{"tenant_id", "tenants", "Tenant"}, {"property_id", "properties", "Property"}}},
      {"lease_agreements", {{"contract_id", "lease_contracts", "Contract"}, {"property_id", "properties", "Property"}}},
      {"lease_payments", {{"agreement_id", "lease_agreements", "Agreement"}, {"property_id", "properties", "Property"}}},
      {"user_property_access", {{"property_id", "properties", "Property"}}},
  };
  for (const auto& [name, list] : references)
    if (name == table) return list;
  // "tenants" has no entry above, so it gets the same empty list as an unknown name.
  return none;
}

std::string primaryKeyColumnFor(std::string_view table) {
  const auto* t = backendTableByName(table);
  return t ? std::string(t->keyColumn) : std::string("id");
}

bool isRecordKey(std::string_view table, std::string_view key) {
  if (isUuid(key)) return true;
  // Two 36-character UUIDs joined by "_" make 36 + 1 + 36 = 73 characters, with the separator at
  // index 36. The size is tested first, so key[36] and both substr calls stay in range.
  if (table != "user_property_access" || key.size() != 73 || key[36] != '_') return false;
  return isUuid(key.substr(0, 36)) && isUuid(key.substr(37));
}

}  // namespace tenvora
