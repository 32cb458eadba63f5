#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/models/StoredRecord.h"
#include "core/data/sqlite/Sqlite.h"

namespace tenvora {

// The storage URLs a record refers to: a property's pictures, a tenant's picture and identity document, a
// contract's document. Local paths are left out.
std::vector<std::string> remoteFilesOf(const StoredRecord& record);

// The same for the local row `localId` of `localTable` ("Tenant"); empty for tables without file columns, a
// missing row or one that cannot be read.
std::vector<std::string> remoteFilesOfLocalRow(sqlite::Database& db, const std::string& localTable,
                                               std::int64_t localId);

}  // namespace tenvora
