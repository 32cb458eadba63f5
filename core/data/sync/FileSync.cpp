/*
 * Uploads a record's local files while its row is being sent, puts their URLs in the row, and
 * removes files the record no longer references once the row is stored. A prefetch reads the
 * backend's file columns into state_, transform builds the outgoing row and a FileWork from it,
 * and finishSent carries that work out after the upsert. Deleted records take another path: the
 * URLs in their backend rows are noted in the store before the delete, and removeDue later reads
 * the due notes and settles them. Both paths end in deleteStoredObjects, which checks that each
 * URL belongs to the record.
 */
#include "core/data/sync/FileSync.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"
#include "core/data/sync/FileRefs.h"
#include "core/data/sync/InListChunks.h"
#include "core/data/sync/StorageObjects.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {

namespace {

constexpr const char* kAbortMessage = "Sync Aborted: Could not verify remote file state.";

// columns is the select list of a backend read. key is used both as the filter column and to match
// each returned row to its record, so it must also appear in columns.
struct FileColumns {
  const char* columns;
  const char* key;
};
// Null means the table has no file columns, and callers take that as nothing to do. The entries
// are static, so the pointer stays valid while a coroutine is suspended.
const FileColumns* fileColumnsOf(const std::string& table) {
  static const FileColumns properties{"property_id,property_picture_urls", "property_id"};
  static const FileColumns tenants{"tenant_id,tenant_picture_url,tenant_id_url", "tenant_id"};
  static const FileColumns contracts{"contract_id,government_contract_url", "contract_id"};
  if (table == "properties") return &properties;
  if (table == "tenants") return &tenants;
  if (table == "lease_contracts") return &contracts;
  return nullptr;
}

// Covers the same three tables as fileColumnsOf and transform. A new table with files needs an
// entry in all three, or its files would be uploaded but not prefetched, or noted but not removed.
const char* bucketOf(const std::string& table) {
  if (table == "properties") return kPropertyFilesBucket;
  if (table == "tenants") return kTenantFilesBucket;
  if (table == "lease_contracts") return kContractFilesBucket;
  return "";
}

// The object `url` names when it is one of the record's own, in any of its table's file fields.
std::optional<OwnStorageObject> ownObjectOfRecord(const std::string& table, const std::string& id,
                                                  const std::string& url, const std::string& endpoint) {
  // The bucket comparison narrows the fields to those of this table. A table can have several, as
  // tenants do with a picture and an ID document, so each one is tried until one accepts the URL.
  for (const FileField field : {FileField::propertyPicture, FileField::tenantPicture, FileField::tenantIdDocument,
                                FileField::contractDocument})
    if (fileBucket(field) == std::string_view(bucketOf(table)))
      if (auto object = ownStorageObject(url, field, id, endpoint)) return object;
  return std::nullopt;
}

// A null, a number or any other non-string becomes an empty string, so callers handle an absent
// column and a null one in the same way.
std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

std::string joined(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "]";
}

// Keeps the list free of empty entries and duplicates, in the order found. The search is linear,
// which suits the few files of one record.
void addObsolete(FileWork& work, const std::string& url) {
  if (!url.empty() && std::find(work.obsoleteUrls.begin(), work.obsoleteUrls.end(), url) == work.obsoleteUrls.end())
    work.obsoleteUrls.push_back(url);
}

void logIgnored(const FileRef& ref, const std::string& path) {
  if (ref.kind == FileRefKind::outside)
    appLog("⚠️ Ignoring a file that is no local copy of this record: " + path, LogLevel::warning);
  else
    appLog("⚠️ Local file not found for upload: " + path, LogLevel::warning);
}

// Matches the whole reference string exactly as it stood in the sent row. No value means the
// reference was not uploaded in this send and must stay as it is.
std::optional<std::string> replacementFor(const FileWork& work, const std::optional<std::string>& ref) {
  if (!ref) return std::nullopt;
  for (const auto& [local, url] : work.replacements)
    if (local == *ref) return url;
  return std::nullopt;
}

}  // namespace

// The remote and the store are held by reference, so both must outlive this object and any of its
// coroutines that is still suspended.
FileSync::FileSync(SyncRemote& remote, SyncStore& store, std::shared_ptr<Clock> clock, QString picturesRoot)
    : remote_(remote), store_(store), clock_(std::move(clock)), root_(std::move(picturesRoot)) {}

// Emptying triedThisRun_ is what gives a removal kept from an earlier run its next attempt.
// Without this call removeDue would skip that note for as long as the object lives.
void FileSync::beginRun() {
  state_.clear();
  triedThisRun_.clear();
}

// Fills state_ for one table at a time: each call first drops what the previous one read. The rows
// of a table must therefore be transformed before the next table is prefetched, because the
// transforms decide from state_ which stored objects have become obsolete.
QCoro::Task<VoidResult> FileSync::prefetchRemoteFileState(std::string table, std::vector<std::string> ids) {
  state_.clear();
  if (ids.empty()) co_return VoidResult{};
  const FileColumns* cols = fileColumnsOf(table);
  if (!cols) co_return VoidResult{};
  // With the default chunk size, 250 ids lead to three requests of 100, 100 and 50 ids.
  for (auto& chunk : inListChunks(ids)) {
    auto rows = co_await remote_.selectIn(table, cols->columns, cols->key, std::move(chunk));
    if (!rows) {
      appLog("❌ Failed to prefetch remote file state: " + rows.failure().text(), LogLevel::error);
      // Rows from earlier chunks are dropped as well. A half-filled state would make some records
      // look as if they had no remote files, and their old URLs would then be lost or left behind.
      state_.clear();
      co_return Failure::server(kAbortMessage);
    }
    if (rows.value().is_array())
      for (const auto& row : rows.value()) {
        const std::string key = text(row.value(cols->key, Json()));
        if (!key.empty()) state_.put(key, row);
      }
  }
  appLog("✅ Prefetched file state for " + std::to_string(state_.size()) + " entities", LogLevel::info);
  co_return VoidResult{};
}

// The table name picks the transform, and each one returns a changed copy of the row together with
// the file work it caused. A table without files gets its row back with empty work.
QCoro::Task<TransformedRow> FileSync::transform(std::string table, std::string id, Json row) {
  if (table == "properties") co_return co_await transformPropertyFileUrls(std::move(row), std::move(id));
  if (table == "tenants") co_return co_await transformTenantFileUrls(std::move(row), std::move(id));
  if (table == "lease_contracts") co_return co_await transformContractFileUrls(std::move(row), std::move(id));
  co_return TransformedRow{std::move(row), {}};
}

// Reads the whole file into memory before sending it. A file that cannot be opened and an upload
// that fails both come back as ok == false with an error text, so callers need only one failure
// branch.
QCoro::Task<FileSync::Upload> FileSync::upload(std::string bucket, std::string objectPath, QString file,
                                               std::string contentType) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) co_return Upload{false, {}, f.errorString().toStdString()};
  const QByteArray bytes = f.readAll();
  f.close();
  auto url = co_await remote_.upload(bucket, objectPath, bytes.toStdString(), contentType);
  if (!url) co_return Upload{false, {}, url.failure().text()};
  co_return Upload{true, url.value(), {}};
}

// Rebuilds the picture list in its original order and compares it with the prefetched URLs. For
// example, with a row of [A, local x.jpg] and cached URLs A and B, x.jpg is uploaded as C, the row
// is sent with [A, C], and B becomes obsolete if it is the property's own object.
QCoro::Task<TransformedRow> FileSync::transformPropertyFileUrls(Json row, std::string propertyId) {
  TransformedRow out{row, {}};
  std::vector<std::string> refs;
  if (auto it = row.find("property_picture_urls"); it != row.end() && it->is_array())
    for (const auto& v : *it)
      if (v.is_string()) refs.push_back(v.get<std::string>());

  Json pictures = Json::array();
  // Holds every URL that goes out with the row. A cached URL that is not in here has been dropped
  // from the property.
  std::set<std::string> kept;
  for (const auto& ref : refs) {
    const FileRef file = classifyFileRef(ref, root_, FileField::propertyPicture, propertyId);
    switch (file.kind) {
      case FileRefKind::none: break;
      case FileRefKind::remote:
        pictures.push_back(ref);
        kept.insert(ref);
        break;
      case FileRefKind::missing:
      case FileRefKind::outside: logIgnored(file, ref); break;
      case FileRefKind::local: {
        const std::string name = QFileInfo(file.path).fileName().toStdString();
        auto up = co_await upload(kPropertyFilesBucket, propertyObjectPath(propertyId, name), file.path,
                                  kImageContentType);
        // A failed upload leaves this picture out of the sent list, and incomplete tells the
        // caller so. The break leaves only the switch, so the remaining pictures are still tried.
        if (!up.ok) {
          appLog("Error uploading property file: " + up.error, LogLevel::error);
          appLog("Upload failed for " + ref + ": " + up.error, LogLevel::warning);
          out.files.incomplete = true;
          break;
        }
        appLog("Successfully uploaded file to: " + up.url, LogLevel::info);
        pictures.push_back(up.url);
        kept.insert(up.url);
        out.files.uploadedFiles.push_back(file.path);
        // The original reference is stored, not the canonical path, because the write-back looks
        // for exactly this string in the local record.
        out.files.replacements.emplace_back(ref, up.url);
        break;
      }
    }
  }
  // Only this node's own objects are ever removed: a URL another member put into the row names someone else's.
  for (const auto& cached : state_.refs("properties", propertyId))
    if (!kept.count(cached) && ownStorageObject(cached, FileField::propertyPicture, propertyId, remote_.storageEndpoint()))
      addObsolete(out.files, cached);
  // The column is always replaced, so missing and ignored files drop out of the list and no device
  // path is left in the row. If the row had no picture array, an empty one is sent.
  out.row["property_picture_urls"] = std::move(pictures);
  co_return out;
}

// Decides what one column sends by comparing the row's value with the backend's current URL. It
// reads from row and writes only to out, so several columns can be handled in turn and add to the
// same FileWork. The reference parameters must stay alive until the coroutine ends, which holds
// because callers await it directly.
QCoro::Task<> FileSync::transformSingleField(Json& row, TransformedRow& out, const std::string& column,
                                             const std::string& id, const std::string& bucket,
                                             const std::string& fileType) {
  const bool contract = bucket == kContractFilesBucket;
  const FileField field = fileFieldOfColumn(column).value_or(FileField::contractDocument);
  // The backend's current object, when it is one of this record's own: only such an object is replaced or removed.
  std::string existing = state_.remoteUrl(id, column);
  if (!existing.empty() && !ownStorageObject(existing, field, id, remote_.storageEndpoint())) {
    appLog("⚠️ Ignoring the backend's " + column + " of " + id + ": no object of this record", LogLevel::warning);
    existing.clear();
  }
  const std::string value = text(row.value(column, Json()));
  if (contract) {
    appLog("🔍 Processing contract " + id + " - Cached URLs: " + joined(state_.refs("lease_contracts", id)),
           LogLevel::debug);
    appLog("📄 Contract " + id + " - Existing URL: " + existing, LogLevel::debug);
    appLog("🔄 Processing " + column + ": local=\"" + value + "\", existing=\"" + existing + "\"", LogLevel::debug);
  }
  // What the backend keeps when the local file cannot be sent: its previous URL, or nothing.
  const Json previous = existing.empty() ? Json(nullptr) : Json(existing);
  const FileRef file = classifyFileRef(value, root_, field, id);
  switch (file.kind) {
    // An empty field clears the column on the backend, and the record's current object there
    // becomes obsolete.
    case FileRefKind::none:
      out.row[column] = nullptr;
      if (!existing.empty()) {
        if (contract) {
          appLog("🗑️ Local " + column + " is explicitly null - user wants to delete file", LogLevel::info);
          appLog("🗑️ Marked for deletion: " + existing, LogLevel::info);
        }
        addObsolete(out.files, existing);
      }
      break;
    // out.row began as a copy of row, so the URL is already in place. Only a different current
    // object is obsolete; when both URLs are equal the object is still in use.
    case FileRefKind::remote:
      if (contract) appLog("✅ Field " + column + " already has remote URL: " + value, LogLevel::debug);
      if (!existing.empty() && existing != value) {
        appLog("🗑️ Marked old remote URL for deletion: " + existing, LogLevel::debug);
        addObsolete(out.files, existing);
      }
      break;
    // Sending the previous URL keeps the backend's file when the device has lost its copy. Sending
    // the local reference would leak a device path, and sending null would drop a file the user
    // did not delete.
    case FileRefKind::missing:
    case FileRefKind::outside:
      logIgnored(file, value);
      out.row[column] = previous;
      if (!existing.empty()) appLog("🔄 Local file missing, preserving existing remote URL: " + existing, LogLevel::info);
      break;
    case FileRefKind::local: {
      const std::string name = QFileInfo(file.path).fileName().toStdString();
      const std::string path = contract ? contractObjectPath(id, name) : tenantObjectPath(id, fileType, name);
      if (contract) appLog("🔄 Processing local file for " + column + ": " + value, LogLevel::debug);
      auto up = co_await upload(bucket, path, file.path, contract ? "" : kImageContentType);
      // As with a missing file, the column falls back to the previous URL, and nothing is marked
      // obsolete because the old object is still referenced. incomplete records that the new file
      // has yet to be sent.
      if (!up.ok) {
        if (contract) {
          appLog("Error uploading contract file: " + up.error, LogLevel::error);
          appLog("❌ Upload failed for " + value + ": " + up.error, LogLevel::error);
        } else {
          appLog("Error uploading tenant file: " + up.error, LogLevel::error);
          appLog("Tenant file upload failed: " + up.error, LogLevel::warning);
        }
        if (!existing.empty()) appLog("🔄 Upload failed, preserving existing remote URL: " + existing, LogLevel::warning);
        out.row[column] = previous;
        out.files.incomplete = true;
        break;
      }
      appLog(std::string(contract ? "Successfully uploaded contract file to: " : "Successfully uploaded tenant file to: ") +
                 up.url,
             LogLevel::info);
      if (contract) appLog("📤 Contract " + id + ": Uploaded " + name + " -> " + up.url, LogLevel::info);
      out.row[column] = up.url;
      out.files.uploadedFiles.push_back(file.path);
      out.files.replacements.emplace_back(value, up.url);
      // An upload to the same object path can return the URL the backend already had. That object
      // now holds the new content, so marking it obsolete would delete the file just sent.
      if (!existing.empty() && existing != up.url) {
        appLog("🗑️ Marked old remote URL for deletion: " + existing, LogLevel::debug);
        addObsolete(out.files, existing);
      }
      break;
    }
  }
  co_return;
}

// Both columns add to one FileWork, so a failed picture upload marks the whole row incomplete but
// does not stop the ID document from being sent.
QCoro::Task<TransformedRow> FileSync::transformTenantFileUrls(Json row, std::string tenantId) {
  TransformedRow out{row, {}};
  co_await transformSingleField(row, out, "tenant_picture_url", tenantId, kTenantFilesBucket, "picture");
  co_await transformSingleField(row, out, "tenant_id_url", tenantId, kTenantFilesBucket, "id");
  co_return out;
}

QCoro::Task<TransformedRow> FileSync::transformContractFileUrls(Json row, std::string contractId) {
  TransformedRow out{row, {}};
  co_await transformSingleField(row, out, "government_contract_url", contractId, kContractFilesBucket, "");
  co_return out;
}

// The result tells finishSent whether it may remove files. True covers a finished write-back, a
// send without uploads and a record that no longer exists. False covers a failed read or write and
// a record in which none of the uploaded references was found.
bool FileSync::writeBackRemoteUrls(const std::string& table, const std::string& id, const FileWork& work) {
  if (work.replacements.empty()) return true;
  auto found = store_.record(table, id);
  if (!found) {
    appLog("⚠️ Failed to update local model with remote URLs: " + found.failure().message, LogLevel::warning);
    return false;
  }
  if (!found.value()) return true;  // deleted locally meanwhile: nothing references the files any more
  StoredRecord record = *found.value();
  bool changed = false;
  const char* done = nullptr;
  if (auto* p = std::get_if<Property>(&record); p && p->propertyPictureUrls) {
    // Only entries that match an uploaded reference change. Pictures added or reordered since the
    // row was sent keep their place.
    for (auto& ref : *p->propertyPictureUrls)
      if (auto url = replacementFor(work, ref)) ref = *url, changed = true;
    p->updatedAt = clock_->now();
    done = "✅ Updated local property model with remote URLs";
  } else if (auto* t = std::get_if<Tenant>(&record)) {
    if (auto url = replacementFor(work, t->tenantPictureUrl)) t->tenantPictureUrl = *url, changed = true;
    if (auto url = replacementFor(work, t->tenantIdUrl)) t->tenantIdUrl = *url, changed = true;
    t->updatedAt = clock_->now();
    done = "✅ Updated local tenant model with remote URLs";
  } else if (auto* c = std::get_if<Contract>(&record)) {
    if (auto url = replacementFor(work, c->governmentContractUrl)) c->governmentContractUrl = *url, changed = true;
    c->updatedAt = clock_->now();
    done = "✅ Updated local contract model with remote URL";
  }
  // The user replaced the file again while the row was on its way: the local record no longer names it.
  if (!changed) return false;
  // Nothing is stored before this point, since the edits were made on a copy. An early return
  // leaves the local record as it was.
  auto written = store_.writeLocalOnly(record);
  if (!written) {
    appLog("⚠️ Failed to update local model with remote URLs: " + written.failure().message, LogLevel::warning);
    return false;
  }
  appLog(done, LogLevel::debug);
  return true;
}

// The order protects the files: the local record must name the new URLs before old objects and
// local copies are removed. If the write-back returns false, both stay where they are.
QCoro::Task<> FileSync::finishSent(std::string table, std::string id, FileWork work) {
  if (work.empty()) co_return;
  if (!writeBackRemoteUrls(table, id, work)) co_return;  // the local record may still name the old files
  if (!work.obsoleteUrls.empty()) {
    if (table == "lease_contracts")
      appLog("🗑️ Contract " + id + ": Deleting " + std::to_string(work.obsoleteUrls.size()) + " obsolete remote files",
             LogLevel::info);
    auto removed = co_await deleteStoredObjects(table, id, work.obsoleteUrls);
    // A failed removal is only logged, and the local copies are still cleaned up, because the
    // record no longer depends on either.
    if (!removed) appLog("❌ Failed to delete some remote files: " + removed.failure().text(), LogLevel::error);
    else if (table == "lease_contracts") appLog("✅ Successfully deleted obsolete files from storage", LogLevel::info);
  }
  for (const auto& file : work.uploadedFiles) {
    // Checked again at the moment of deletion: only a file inside the Pictures tree is ever removed.
    auto inside = canonicalInside(root_, file);
    if (!inside) continue;
    if (QFile::remove(*inside))
      appLog("🧹 Cleaned up local file: " + inside->toStdString(), LogLevel::debug);
    else
      appLog("⚠️ Could not delete local file: " + inside->toStdString(), LogLevel::warning);
  }
}

// Turns URLs into object paths of one bucket and sends them in a single request. An empty list, or
// one in which no URL belongs to the record, counts as success without a request, so removeDue
// settles such notes instead of keeping them.
QCoro::Task<RemoteResult<Done>> FileSync::deleteStoredObjects(std::string table, std::string recordId,
                                                              std::vector<std::string> urls) {
  if (urls.empty()) co_return Done{};
  const std::string bucket = bucketOf(table);
  const bool property = bucket == kPropertyFilesBucket;
  if (property)
    appLog("🗑️ Attempting to delete up to " + std::to_string(urls.size()) + " remote files...", LogLevel::info);
  else if (bucket == kTenantFilesBucket)
    appLog("🗑️ Tenant Files: Attempting to delete up to " + std::to_string(urls.size()) + " remote files...",
           LogLevel::info);
  std::vector<std::string> paths;
  for (const auto& url : urls) {
    // Whatever a row or a note names, only an object of this record's own fields is ever sent.
    const auto object = ownObjectOfRecord(table, recordId, url, remote_.storageEndpoint());
    if (!object) {
      appLog("⚠️ Not removing " + urlForLog(url) + ": no object of " + table + "/" + recordId, LogLevel::warning);
      continue;
    }
    // Duplicates are compared by object path rather than by URL, so two different URLs of the same
    // object are sent once.
    if (std::find(paths.begin(), paths.end(), object->objectPath) != paths.end()) continue;
    appLog("📝 Queued for deletion: " + object->objectPath, LogLevel::debug);
    paths.push_back(object->objectPath);
  }
  if (paths.empty()) {
    if (property) appLog("ℹ️ No valid files found to delete from the bucket.", LogLevel::info);
    co_return Done{};
  }
  // The count is taken before paths is moved into the request, since the vector's content cannot
  // be relied on afterwards.
  const auto count = std::to_string(paths.size());
  auto removed = co_await remote_.removeObjects(bucket, std::move(paths));
  if (!removed) {
    appLog("❌ Top-level error during remote file deletion: " + removed.failure().text(), LogLevel::error);
    co_return removed.failure();
  }
  appLog("✅ Successfully deleted " + count + " remote files from bucket " + bucket + ".", LogLevel::info);
  co_return Done{};
}

// Only notes URLs and removes nothing. It has to run before the deletes are sent, because the
// backend rows it reads are gone afterwards.
QCoro::Task<> FileSync::cleanupFilesForDeletedEntities(std::string table, std::vector<PendingJob> jobs) {
  const FileColumns* cols = fileColumnsOf(table);
  if (!cols) co_return;
  const std::string keyColumn = primaryKeyColumnFor(table);
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const auto& job : jobs) {
    // Jobs without a usable record key are skipped, and several jobs for the same record lead to
    // one id. seen is used again below to ignore returned rows that were not asked for.
    const auto id = jobKeyValue(job, keyColumn);
    if (id && isRecordKey(table, *id) && seen.insert(*id).second) ids.push_back(*id);
  }
  // The backend row names the objects as they are now, also those the device never saw; the local record's
  // were noted when it was deleted.
  for (auto& chunk : inListChunks(ids)) {
    auto rows = co_await remote_.selectIn(table, cols->columns, cols->key, std::move(chunk));
    if (!rows) {
      appLog("❌ Error during file cleanup for entity deletion: " + rows.failure().text(), LogLevel::error);
      // Records noted from earlier chunks stay noted. The remaining ones keep only what was noted
      // when they were deleted locally.
      co_return;
    }
    if (!rows.value().is_array()) continue;
    for (const auto& row : rows.value()) {
      const std::string id = text(row.value(cols->key, Json()));
      if (id.empty() || !seen.count(id)) continue;
      std::vector<std::string> urls;
      // Only the record's own objects: a row naming another record's file never removes it.
      auto add = [&](const Json& v, FileField field) {
        if (v.is_string() && ownStorageObject(v.get<std::string>(), field, id, remote_.storageEndpoint()))
          urls.push_back(v.get<std::string>());
      };
      for (const auto& [column, value] : row.items()) {
        const auto field = fileFieldOfColumn(column);
        if (!field) continue;
        // Property pictures come as an array of URLs, while tenant and contract fields hold a
        // single one. Null and other non-string values are dropped by add.
        if (value.is_array())
          for (const auto& v : value) add(v, *field);
        else
          add(value, *field);
      }
      if (urls.empty()) continue;
      if (auto noted = store_.noteFilesOfDeleted(table, id, urls); !noted) {
        appLog("❌ Error during file cleanup for entity deletion: " + noted.failure().message, LogLevel::error);
        co_return;
      }
    }
  }
}

QCoro::Task<> FileSync::removeFilesOfDeleted(std::string table, std::vector<std::string> deletedIds) {
  if (deletedIds.empty() || !fileColumnsOf(table)) co_return;
  const std::set<std::string> ids(deletedIds.begin(), deletedIds.end());
  // The lambda refers to table and ids in this coroutine's frame, which stays alive because
  // removeDue is awaited here.
  co_await removeDue([&](const DeletedRecordFile& f) { return f.table == table && ids.count(f.entityId) > 0; });
}

QCoro::Task<> FileSync::removeDueFilesOfDeleted() {
  // Must come before removeDue, whose filter below accepts each due note. If the forgetting fails,
  // nothing is removed, since notes of records that still exist could be among them.
  if (auto forgotten = store_.forgetFilesOfUnsentDeletes(); !forgotten) {
    appLog("❌ Error during file cleanup for entity deletion: " + forgotten.failure().message, LogLevel::error);
    co_return;
  } else if (forgotten.value() > 0) {
    appLog("🧹 Forgot " + std::to_string(forgotten.value()) + " stored files of deletes that were not sent",
           LogLevel::info);
  }
  co_await removeDue([](const DeletedRecordFile&) { return true; });
}

// Works in two steps: it groups the picked notes by record, then removes and settles one group
// after the other. A failure in one group does not stop the next.
QCoro::Task<> FileSync::removeDue(const std::function<bool(const DeletedRecordFile&)>& pick) {
  auto due = store_.dueFilesOfDeleted();
  if (!due) {
    appLog("❌ Error during file cleanup for entity deletion: " + due.failure().message, LogLevel::error);
    co_return;
  }
  // One removal per record, in the order the files were noted.
  std::vector<std::pair<std::string, std::string>> records;
  std::map<std::pair<std::string, std::string>, std::vector<DeletedRecordFile>> files;
  for (const auto& f : due.value()) {
    // One attempt per run: a removal that failed waits for the next sync.
    if (!pick(f) || !triedThisRun_.insert(f.id).second) continue;
    auto [it, inserted] = files.try_emplace({f.table, f.entityId});
    if (inserted) records.push_back(it->first);
    it->second.push_back(f);
  }
  for (const auto& key : records) {
    const auto& group = files.at(key);
    std::vector<std::string> urls;
    std::vector<std::int64_t> rowIds;
    for (const auto& f : group) {
      urls.push_back(f.url);
      rowIds.push_back(f.id);
    }
    auto removed = co_await deleteStoredObjects(key.first, key.second, std::move(urls));
    bool kept = false;
    if (!removed) {
      const SyncFailure& failure = removed.failure();
      // A refusal (4xx) stays a refusal: only no answer, a timeout, a rate limit, a lapsed session (401, the next
      // sync signs in again) or a server fault waits for the next sync.
      const int status = failure.status;
      const bool refused = status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
      // A 404 or 403 is given up, while 401, 408, 429, 503 or no answer at all is kept.
      kept = !failure.answered() || !refused;
      appLog("❌ Error during file cleanup for entity deletion: " + failure.text() +
                 (kept ? " (kept for the next sync)" : " (given up)"),
             LogLevel::error);
    }
    // The first list takes the notes that are finished, whether removed or given up, and the
    // second those that stay for a later run. A group goes into one of them as a whole, since it
    // was sent as one request.
    auto settled = kept ? store_.settleFilesOfDeleted({}, rowIds) : store_.settleFilesOfDeleted(rowIds, {});
    if (!settled)
      appLog("❌ Error during file cleanup for entity deletion: " + settled.failure().message, LogLevel::error);
  }
}

}  // namespace tenvora
