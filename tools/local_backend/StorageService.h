#pragma once
#include <string>

#include "core/data/sqlite/Sqlite.h"
#include "tools/local_backend/Common.h"

namespace tenvora::local {

// The three public file buckets; objects are kept in the stand-in's database.
class StorageService {
 public:
  explicit StorageService(sqlite::Database& db) : db_(db) {}
  static void createTables(sqlite::Database& db);
  static bool isPublicRead(const ServerRequest& request);
  // Requests under /storage/v1; subpath like "/object/property-files/a/b.jpg".
  ServerResponse handle(const ServerRequest& request, const Caller& caller, const std::string& subpath);
  int objectCount();

 private:
  sqlite::Database& db_;
};

}  // namespace tenvora::local
