/*
 * Serves the file routes under /storage/v1 out of the storage_objects table. handle() strips the
 * route words, splits bucket from path and turns away unknown buckets and anonymous session
 * requests, then branches into reads, uploads and removals. A session read and every write must
 * pass mayUse, which takes the record named by the first two path segments and asks RestService
 * whether the caller may see or change it; a public read depends on its bucket alone. The owner
 * and uploader stored with an upload are what later calls of mayUse compare with the caller.
 */
#include "tools/local_backend/StorageService.h"

#include <algorithm>

#include "core/foundation/Uuid.h"
#include "tools/local_backend/Policies.h"
#include "tools/local_backend/RequestJson.h"
#include "tools/local_backend/RestService.h"
#include "tools/local_backend/UploadBody.h"

namespace tenvora::local {
namespace {
bool knownBucket(const std::string& b) {
  const auto& all = storageBuckets();
  return std::find(all.begin(), all.end(), b) != all.end();
}

// (folder, record id) of "<folder>/<id>/<more>"; none for a path with fewer segments.
std::optional<std::pair<std::string, std::string>> recordFolderOf(const std::string& path) {
  // For "tenants/42/scan.jpg" the slashes are at 7 and 10, which gives ("tenants", "42").
  // "tenants/42/" gives none, since nothing follows the second slash. An empty id is not ruled out
  // here; handle() runs validPath before a path gets this far.
  const size_t a = path.find('/');
  if (a == std::string::npos) return std::nullopt;
  const size_t b = path.find('/', a + 1);
  if (b == std::string::npos || b + 1 >= path.size()) return std::nullopt;
  return std::make_pair(path.substr(0, a), path.substr(a + 1, b - a - 1));
}

ServerResponse rlsRefusal() { return storageError(403, "Unauthorized", "new row violates row-level security policy"); }

// An object path: not empty, no empty, "." or ".." segment, no backslash or control character.
bool validPath(const std::string& path) {
  if (path.empty() || path.size() > 1024 || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  // The last segment ends at size(), so start becomes size() + 1 and the loop stops: for "a/b"
  // start goes 0, 2, 4. A segment is tested whole, so names such as "..a" or "a.b" pass.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  // The bytes are read as unsigned so that those of non-ASCII UTF-8 names, 0x80 and up, do not
  // turn negative and count as control characters.
  for (unsigned char c : path)
    if (c < 0x20 || c == '\\') return false;
  return true;
}

// "bucket/rest" of a subpath after a prefix.
bool split(const std::string& rest, std::string& bucket, std::string& path) {
  // "property-files/a/b.jpg" gives bucket "property-files" and path "a/b.jpg". A bare bucket name
  // is accepted with an empty path, because a removal request has that form.
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) {
    bucket = rest;
    path.clear();
  } else {
    bucket = rest.substr(0, slash);
    path = rest.substr(slash + 1);
  }
  return !bucket.empty();
}
}  // namespace

void StorageService::createTables(sqlite::Database& db) {
  // An existing table is left untouched by this statement, so a column added to it later also
  // needs its own step like the one below. The primary key is the conflict target of the upsert in
  // handle() and must stay (bucket, path).
  db.exec(
      "CREATE TABLE IF NOT EXISTS storage_objects (bucket TEXT NOT NULL, path TEXT NOT NULL, content_type TEXT,"
      " cache_control TEXT, data BLOB, owner TEXT, uploaded_by TEXT, PRIMARY KEY (bucket, path))");
  // A data folder from before uploaders were kept: its objects have none, so only their landlord reaches them
  // until their record exists.
  if (!db.queryOne("SELECT 1 FROM pragma_table_info('storage_objects') WHERE name = 'uploaded_by'"))
    db.exec("ALTER TABLE storage_objects ADD COLUMN uploaded_by TEXT");
}

// Tests the full request path, whereas handle() gets the part after /storage/v1. A true result
// says only that the request has the public form; whether the bucket is public is decided in
// handle().
bool StorageService::isPublicRead(const ServerRequest& r) {
  return (r.method == "GET" || r.method == "HEAD") && r.path.rfind("/storage/v1/object/public/", 0) == 0;
}

int StorageService::objectCount() {
  auto row = db_.queryOne("SELECT COUNT(*) AS n FROM storage_objects");
  return static_cast<int>(row ? row->integer("n").value_or(0) : 0);
}

bool StorageService::foreignObjectUnder(const std::string& bucket, const std::string& prefix, const Caller& caller) {
  // The prefix is compared as plain text, so "%" and "_" in an id are no wildcards as they would
  // be with LIKE. IS NOT also matches a row whose owner is null, which therefore counts as
  // foreign; "<>" would pass over it.
  return db_
      .queryOne(
          "SELECT 1 FROM storage_objects WHERE bucket = ? AND substr(path, 1, ?) = ? AND owner IS NOT ? LIMIT 1",
          {bucket, static_cast<std::int64_t>(prefix.size()), prefix, caller.ownerId})
      .has_value();
}

bool StorageService::foreignObjectAt(const std::string& bucket, const std::string& path, const Caller& caller) {
  return db_.queryOne("SELECT 1 FROM storage_objects WHERE bucket = ? AND path = ? AND owner IS NOT ?",
                      {bucket, path, caller.ownerId})
      .has_value();
}

bool StorageService::mayUse(const std::string& bucket, const std::string& path, const Caller& caller, ObjectUse use) {
  // An empty owner id is refused before any query, so it is never compared with the owners of
  // stored objects.
  if (caller.anon || caller.ownerId.empty()) return false;
  // A blocked caller loses uploads, overwrites and removals but can still read what the record's
  // rules show.
  if (use == ObjectUse::write && caller.blocked) return false;
  const auto folder = recordFolderOf(path);
  const StorageFolder* kind = folder ? findStorageFolder(folder->first) : nullptr;
  const TableDef* table = kind ? findTable(kind->table) : nullptr;
  // A path with too few segments, an unknown folder or a folder without a table ends here, for a
  // landlord as well: no object can be used outside a record's folder.
  if (!table) return false;
  // Another owner's objects stay theirs: neither a row with the same id nor an upload beside them takes them over.
  if (use == ObjectUse::write ? foreignObjectUnder(bucket, folder->first + "/" + folder->second + "/", caller)
                              : foreignObjectAt(bucket, path, caller))
    return false;
  // Files go up before their record's row: until the row exists an object is its uploader's and its landlord's
  // (a tenant's ID scan is no other member's to read), and anyone of the owner may add one beside it.
  const auto record = rest_.rowByKey(*table, folder->second);
  // The uploader is looked up at the exact path. While record 7 has no row, a member may add
  // tenants/7/b.pdf beside another member's tenants/7/a.pdf, but may not read, replace or remove
  // a.pdf.
  if (!record) return caller.isLandlord() || !otherUploaderAt(bucket, path, caller);
  // Once the row exists the uploader no longer matters: someone who sent a file earlier loses
  // access to it if the row's rules do not include them.
  return use == ObjectUse::write ? rest_.mayWriteRow(*table, caller, *record) : rest_.rowVisible(*table, caller, *record);
}

bool StorageService::otherUploaderAt(const std::string& bucket, const std::string& path, const Caller& caller) {
  // A null uploaded_by counts as another uploader because IS NOT treats null as a value. With "<>"
  // such a row would not match, and each member of the owner would pass as its uploader.
  return db_.queryOne("SELECT 1 FROM storage_objects WHERE bucket = ? AND path = ? AND uploaded_by IS NOT ?",
                      {bucket, path, caller.userId})
      .has_value();
}

ServerResponse StorageService::handle(const ServerRequest& request, const Caller& caller, const std::string& subpath) {
  if (subpath.rfind("/object/", 0) != 0) return storageError(404, "not_found", "no such route");
  // The numbers cut off here and below are the lengths of "/object/", "public/" and
  // "authenticated/", and must change with those texts. "/object/public/property-files/a.jpg"
  // leaves "property-files/a.jpg" with publicRead set.
  std::string rest = subpath.substr(8);
  bool publicRead = false;
  if (rest.rfind("public/", 0) == 0) {
    rest = rest.substr(7);
    publicRead = true;
  } else if (rest.rfind("authenticated/", 0) == 0) {
    rest = rest.substr(14);
  }
  std::string bucket, path;
  if (!split(rest, bucket, path) || !knownBucket(bucket)) return storageError(404, "Bucket not found", "Bucket not found");
  const bool read = request.method == "GET" || request.method == "HEAD";
  if (!read && publicRead) return storageError(400, "InvalidRequest", "public objects are read-only here");
  // This precedes the read branch, so an anonymous session read is answered with 403; left to
  // mayUse it would come back as 404.
  if (!publicRead && caller.anon)
    return storageError(403, "Unauthorized", "new row violates row-level security policy");

  if (read) {
    if (!validPath(path)) return storageError(400, "InvalidKey", "Invalid key: " + path);
    // A refused read gets the same answer as a missing object, so the caller cannot tell from it
    // that a hidden file exists.
    if (publicRead ? !isPublicBucket(bucket) : !mayUse(bucket, path, caller, ObjectUse::read))
      return storageError(404, "not_found", "Object not found");
    auto row = db_.queryOne("SELECT content_type, data FROM storage_objects WHERE bucket = ? AND path = ?", {bucket, path});
    if (!row) return storageError(404, "not_found", "Object not found");
    const auto& data = (*row)["data"];
    std::string bytes;
    // A data column that holds no blob leaves the body empty instead of making std::get throw.
    if (std::holds_alternative<sqlite::Blob>(data)) {
      const auto& blob = std::get<sqlite::Blob>(data);
      bytes.assign(blob.begin(), blob.end());
    }
    // Objects kept from before types were checked may hold control characters: never sent back as a header.
    std::string type = row->text("content_type").value_or("");
    if (type.empty() || !isHeaderValue(type)) type = "application/octet-stream";
    return {200, {{"Content-Type", type}}, bytes};
  }
  if (request.method == "POST" || request.method == "PUT") {
    if (!validPath(path)) return storageError(400, "InvalidKey", "Invalid key: " + path);
    // Permission is settled before the body is parsed, so a refused caller costs no form parsing
    // and learns nothing about whether the path is taken.
    if (!mayUse(bucket, path, caller, ObjectUse::write)) return rlsRefusal();
    const UploadBody upload = readUploadBody(request);
    if (!upload.error.empty()) return storageError(400, "InvalidRequest", upload.error);
    // A plain POST only creates and gets 409 for a taken path, a POST with x-upsert creates or
    // replaces, and a PUT only replaces and gets 404 when there is nothing at the path.
    const bool upsert = request.header("x-upsert") == "true" || request.method == "PUT";
    const bool exists = db_.queryOne("SELECT 1 FROM storage_objects WHERE bucket = ? AND path = ?", {bucket, path}).has_value();
    if (exists && !upsert) return storageError(409, "Duplicate", "The resource already exists");
    if (!exists && request.method == "PUT") return storageError(404, "not_found", "Object not found");
    // An overwrite also moves owner and uploaded_by to the caller, so the last writer is the one
    // otherUploaderAt accepts.
    db_.execute(
        "INSERT INTO storage_objects (bucket, path, content_type, cache_control, data, owner, uploaded_by)"
        " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(bucket, path) DO UPDATE SET content_type = excluded.content_type,"
        " cache_control = excluded.cache_control, data = excluded.data, owner = excluded.owner,"
        " uploaded_by = excluded.uploaded_by",
        {bucket, path, upload.contentType, upload.cacheControl, sqlite::Blob(upload.bytes.begin(), upload.bytes.end()),
         caller.ownerId, caller.userId});
    Json answer;
    answer["Key"] = bucket + "/" + path;
    // The id is made for this answer and not stored; objects are found by bucket and path.
    answer["Id"] = newUuid();
    return ServerResponse::json(200, answer.dump());
  }
  // The paths to remove come in the body. A DELETE with an object path in the URL falls through to
  // the 400 at the end.
  if (request.method == "DELETE" && path.empty()) {
    const Json body = readRequestJson(request.body).value;
    if (!body.is_object() || !body.contains("prefixes") || !body["prefixes"].is_array())
      return storageError(400, "InvalidRequest", "prefixes must be a list of paths");
    // Each path is judged against its record: a longer list would hold the one server thread for everyone.
    if (body["prefixes"].size() > kMaxRemovalPaths)
      return storageError(400, "InvalidRequest",
                          "at most " + std::to_string(kMaxRemovalPaths) + " paths can be removed in one request");
    // Every path is checked before the first delete, so one invalid or refused path leaves all the
    // objects in place. Entries that are not strings are skipped without an error.
    std::vector<std::string> keys;
    for (const auto& p : body["prefixes"]) {
      if (!p.is_string()) continue;
      const std::string key = p.get<std::string>();
      if (!validPath(key)) return storageError(400, "InvalidKey", "Invalid key: " + key);
      if (!mayUse(bucket, key, caller, ObjectUse::write)) return rlsRefusal();
      keys.push_back(key);
    }
    Json removed = Json::array();
    // The deletes are committed together. The answer names only paths that had a row: a missing
    // object is left out, and a path listed twice appears once.
    auto tx = db_.transaction();
    for (const auto& key : keys)
      if (db_.execute("DELETE FROM storage_objects WHERE bucket = ? AND path = ?", {bucket, key}) > 0)
        removed.push_back(Json{{"name", key}, {"bucket_id", bucket}});
    tx.commit();
    return ServerResponse::json(200, removed.dump());
  }
  return storageError(400, "InvalidRequest", "unsupported request");
}

}  // namespace tenvora::local
