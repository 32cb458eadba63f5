#pragma once
#include <optional>
#include <string>

#include "core/data/sqlite/Sqlite.h"
#include "tools/local_backend/Common.h"

namespace tenvora::local {

class RestService;

// The most paths one removal request may name, as the hosted storage API allows.
inline constexpr std::size_t kMaxRemovalPaths = 1000;

// The three file buckets; objects are kept in the stand-in's database. Objects under a record's
// folder ("properties/<id>/", "tenants/<id>/", "contracts/<id>/") follow that record's rules.
class StorageService {
 public:
  StorageService(sqlite::Database& db, const RestService& rest) : db_(db), rest_(rest) {}
  static void createTables(sqlite::Database& db);
  static bool isPublicRead(const ServerRequest& request);
  // Requests under /storage/v1; subpath like "/object/property-files/a/b.jpg".
  ServerResponse handle(const ServerRequest& request, const Caller& caller, const std::string& subpath);
  int objectCount();

 private:
  enum class ObjectUse { read, write };
  // The one rule for a session read and for every upload, overwrite and removal: an object under a record's
  // folder, of the caller's owner, while the caller may read (write: change) the record.
  bool mayUse(const std::string& bucket, const std::string& path, const Caller& caller, ObjectUse use);
  // Whether an object of another owner lies under prefix, or at path, in the bucket.
  bool foreignObjectUnder(const std::string& bucket, const std::string& prefix, const Caller& caller);
  bool foreignObjectAt(const std::string& bucket, const std::string& path, const Caller& caller);
  // Whether an object at path was written last by someone other than the caller.
  bool otherUploaderAt(const std::string& bucket, const std::string& path, const Caller& caller);

  sqlite::Database& db_;
  const RestService& rest_;
};

}  // namespace tenvora::local
