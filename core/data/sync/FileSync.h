#pragma once
#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/data/queue/PendingJob.h"
#include "core/data/sync/RemoteFileState.h"
#include "core/data/sync/SyncPorts.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// What sending one row does to files, to be finished only once the row is stored on the backend.
struct FileWork {
  std::vector<std::string> obsoleteUrls;  // storage objects the record no longer references
  std::vector<QString> uploadedFiles;     // local copies whose upload succeeded (canonical paths)
  std::vector<std::pair<std::string, std::string>> replacements;  // local reference -> its public URL
  bool incomplete = false;  // a local file inside the Pictures tree could not be read or uploaded

  bool empty() const { return obsoleteUrls.empty() && uploadedFiles.empty() && replacements.empty(); }
};

struct TransformedRow {
  Json row;
  FileWork files;
};

// Moves files across the line between the device and the storage buckets while rows are sent: uploads local
// files and puts their URLs in the row, writes the URLs back into the local record once the row is stored,
// and only then removes what the record no longer references (storage objects, uploaded local copies).
// A device path never reaches the backend; a path outside the Pictures tree is never read, sent or deleted.
class FileSync {
 public:
  FileSync(SyncRemote& remote, SyncStore& store, std::shared_ptr<Clock> clock, QString picturesRoot);

  RemoteFileState& state() { return state_; }
  // A new run: the file state and the removals tried so far are forgotten.
  void beginRun();

  // Reads the file columns of `ids` (in chunks); fails with "Sync Aborted: Could not verify remote file state."
  QCoro::Task<VoidResult> prefetchRemoteFileState(std::string table, std::vector<std::string> ids);

  // The row to send for a record of "properties", "tenants" or "lease_contracts"; other rows unchanged.
  QCoro::Task<TransformedRow> transform(std::string table, std::string id, Json row);
  QCoro::Task<TransformedRow> transformPropertyFileUrls(Json row, std::string propertyId);
  QCoro::Task<TransformedRow> transformTenantFileUrls(Json row, std::string tenantId);
  QCoro::Task<TransformedRow> transformContractFileUrls(Json row, std::string contractId);

  // After the row upsert succeeded: the write-back, then (only when it worked) the removals. Never fails.
  QCoro::Task<> finishSent(std::string table, std::string id, FileWork work);
  // Puts the uploaded URLs into the local record in place of the local paths; true when the record is right.
  bool writeBackRemoteUrls(const std::string& table, const std::string& id, const FileWork& work);

  // Before the deletes of a table: notes the storage objects that the backend rows of the records about to be
  // deleted refer to, beside those noted when the records were deleted locally. Never fails.
  QCoro::Task<> cleanupFilesForDeletedEntities(std::string table, std::vector<PendingJob> jobs);
  // After the deletes of `deletedIds` went through (their files are due): removes those records' objects.
  QCoro::Task<> removeFilesOfDeleted(std::string table, std::vector<std::string> deletedIds);
  // Every due object of the account, once the notes of deletes that never went through are forgotten: what a
  // failed removal or an interrupted run left. A removal without an answer, or answered 408, 429 or 5xx, stays for
  // the next sync; one the backend refuses otherwise is given up. Never fails.
  QCoro::Task<> removeDueFilesOfDeleted();

  // Removes, in one request, the objects of `urls` that are the record's own (`ownStorageObject` for a file field
  // of `table`); any other URL is logged and never sent.
  QCoro::Task<RemoteResult<Done>> deleteStoredObjects(std::string table, std::string recordId,
                                                      std::vector<std::string> urls);

 private:
  struct Upload {
    bool ok = false;
    std::string url;
    std::string error;
  };
  QCoro::Task<Upload> upload(std::string bucket, std::string objectPath, QString file, std::string contentType);
  // Removes the due objects that `pick` selects, one request per record.
  QCoro::Task<> removeDue(const std::function<bool(const DeletedRecordFile&)>& pick);
  // A single file field of a tenant or contract.
  QCoro::Task<> transformSingleField(Json& row, TransformedRow& out, const std::string& column,
                                     const std::string& id, const std::string& bucket, const std::string& fileType);

  SyncRemote& remote_;
  SyncStore& store_;
  std::shared_ptr<Clock> clock_;
  QString root_;
  RemoteFileState state_;
  std::set<std::int64_t> triedThisRun_;  // removals of deleted records' files tried in this run
};

}  // namespace tenvora
