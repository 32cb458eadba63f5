#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/models/StoredRecord.h"
#include "core/data/sqlite/Sqlite.h"

namespace tenvora {

// The storage URLs of the record's own objects (`ownStorageObject` under `storageEndpoint`) that it refers to: a
// property's pictures, a tenant's picture and identity document, a contract's document. Local paths are left out,
// and any other URL is logged and left out.
std::vector<std::string> remoteFilesOf(const StoredRecord& record, std::string_view storageEndpoint);

// The same for the local row `localId` of `localTable` ("Tenant"); empty for tables without file columns, a
// missing row or one that cannot be read.
std::vector<std::string> remoteFilesOfLocalRow(sqlite::Database& db, const std::string& localTable,
                                               std::int64_t localId, std::string_view storageEndpoint);

}  // namespace tenvora
