#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvora {

// The backend tables the queue can hold writes for, in sync order (parents first). The local table is named
// after the model and its key column has the same name as the backend's.
struct BackendTable {
  std::string_view modelType;  // "Property"
  std::string_view table;      // "properties"
  std::string_view keyColumn;  // "property_id"
  std::string_view keyField;   // "propertyId"
};

const std::vector<BackendTable>& backendTables();
const BackendTable* backendTableByName(std::string_view table);
const BackendTable* backendTableByModel(std::string_view modelType);

// A column of a backend table's rows naming a record that must exist before the row can be sent.
struct ParentReference {
  std::string_view column;     // "property_id"
  std::string_view table;      // "properties"
  std::string_view modelType;  // "Property"
};
// The parent references of a table's rows, in the order the sync checks them; none for another table.
const std::vector<ParentReference>& parentReferencesOf(std::string_view table);

// The key column of a backend table; "id" for any other table.
std::string primaryKeyColumnFor(std::string_view table);

// Whether a queued key value has the form records of that table are given: a UUID, or for an access
// grant also the user id, "_" and the property id. Anything else is not used in a filter.
bool isRecordKey(std::string_view table, std::string_view key);

}  // namespace tenvora
