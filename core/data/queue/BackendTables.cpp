#include "core/data/queue/BackendTables.h"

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

std::string primaryKeyColumnFor(std::string_view table) {
  const auto* t = backendTableByName(table);
  return t ? std::string(t->keyColumn) : std::string("id");
}

}  // namespace tenvora
