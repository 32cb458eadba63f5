// Local copies of tenant pictures, identity documents and contract documents.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/data/sync/FileRefs.h"
#include "core/platform/ProductFolder.h"
#include "features/lease/data/LeaseGuard.h"
#include "features/lease/data/LeaseRepositoryImpl.h"

namespace tenvora {
using namespace lease_detail;

namespace {

// Keeps the lease feature's files on disk: given pictures and documents are compressed and written
// into the record's own folder, remote ones are fetched into it, and stale copies are deleted. The
// tenant and contract store methods pick a folder and a timestamped name, then hand the bytes to
// one shared writer, whose failure comes back as a value that they raise as a LeaseError.
// Downloading does not raise for a failed fetch or write: it logs and falls back to the URL.
// Folders are derived from picturesRoot(), the field and the record id, and both ways of deleting
// old copies work from the same three.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// "2026-01-15T09-00-00-000": the local time with every ":" and "." replaced.
QString fileTimestamp(const DateTime& now) {
  QString text = qs(now.toIso8601());
  // Windows file names cannot hold a colon, and with the dots gone the extension that storeFile
  // appends is not confused with the milliseconds.
  text.replace(':', '-').replace('.', '-');
  return text;
}

}  // namespace

// Reports a failure in the returned StoredFile, with no path and the reason in error, so that each
// caller can raise it with its own record id in the message.
QCoro::Task<StoredFile> LeaseRepositoryImpl::storeFile(QString folder, QString baseName, std::string bytes) {
  const QByteArray input = QByteArray::fromStdString(bytes);
  auto compressing = compressor_->compressImageBytes(input, baseName);
  const QByteArray stored = co_await std::move(compressing);
  // The extension is worked out from the bytes after compression, since those are what the file
  // will hold.
  const QString path = QDir(folder).filePath(baseName + storedFileExtension(stored));
  QFile file(path);
  // A short write counts as a failure, and flush() brings out errors of data still held in the
  // buffer, such as a full disk, while they can still be reported.
  if (!file.open(QIODevice::WriteOnly) || file.write(stored) != stored.size() || !file.flush()) {
    // The error text is taken before close(), which clears it. The file is closed before it is
    // removed because Windows refuses to delete an open file.
    StoredFile failed{std::nullopt, file.errorString().toStdString()};
    file.close();
    QFile::remove(path);
    co_return failed;
  }
  file.close();
  co_return StoredFile{path, {}};
}

// The folder is made first; the store itself waits outside any try block (g++ 12 and temporaries in co_await).
QCoro::Task<QString> LeaseRepositoryImpl::storeTenantFile(std::string bytes, std::string fileType,
                                                          std::string tenantId) {
  const std::optional<QString> folder = makeRecordFolder(picturesRoot(), FileField::tenantPicture, tenantId);
  // Starts out as the folder failure. Without a folder the write is skipped and this text reaches
  // the throw below; otherwise storeFile's result replaces it.
  StoredFile stored{std::nullopt, "the tenant's folder cannot be made inside the product folder"};
  if (folder) {
    // For fileType "id" this gives "id_2026-01-15T09-00-00-000", to which storeFile adds the
    // extension.
    const QString name = qs(fileType) + "_" + fileTimestamp(now());
    auto storing = storeFile(*folder, name, std::move(bytes));
    stored = co_await std::move(storing);
  }
  if (!stored.path) throw LeaseError("Failed to store file locally for tenant " + tenantId + ": " + stored.error);
  co_return *stored.path;
}

QCoro::Task<std::map<std::string, QString>> LeaseRepositoryImpl::storeTenantFiles(FileBytes idDocument,
                                                                                   FileBytes picture,
                                                                                   std::string tenantId) {
  // The files are stored one after the other. A failure of either leaves as storeTenantFile's
  // LeaseError, so a returned map means that each given file was written.
  std::map<std::string, QString> paths;
  if (picture) {
    auto storing = storeTenantFile(std::move(*picture), "picture", tenantId);
    paths["pictureUrl"] = co_await std::move(storing);
  }
  if (idDocument) {
    auto storing = storeTenantFile(std::move(*idDocument), "id", tenantId);
    paths["idUrl"] = co_await std::move(storing);
  }
  co_return paths;
}

QCoro::Task<std::optional<QString>> LeaseRepositoryImpl::storeContractDocument(FileBytes bytes,
                                                                               std::string contractId) {
  // No bytes means no new document, which is not an error. A failed store throws further down, so
  // callers can read an empty result as "nothing was given".
  if (!bytes) co_return std::nullopt;
  const std::optional<QString> folder = makeRecordFolder(picturesRoot(), FileField::contractDocument, contractId);
  StoredFile stored{std::nullopt, "the contract's folder cannot be made inside the product folder"};
  if (folder) {
    const QString name = "contract_doc_" + fileTimestamp(now());
    auto storing = storeFile(*folder, name, std::move(*bytes));
    stored = co_await std::move(storing);
  }
  if (!stored.path)
    throw LeaseError("Failed to store contract file locally for contract " + contractId + ": " + stored.error);
  co_return stored.path;
}

void LeaseRepositoryImpl::deleteLocalFiles(FileField field, const std::string& recordId,
                                           const std::vector<std::optional<std::string>>& paths) {
  std::vector<std::string> present;
  for (const auto& path : paths)
    if (path && !path->empty()) present.push_back(*path);
  // Only the record's own copies: a path that came from anywhere else is never removed.
  removeOwnLocalFiles(picturesRoot(), field, recordId, present);
}

QCoro::Task<std::optional<std::string>> LeaseRepositoryImpl::downloadFile(std::optional<std::string> url,
                                                                          std::string recordId, FileField field) {
  if (!url || url->empty()) co_return std::nullopt;
  const bool contract = field == FileField::contractDocument;
  // Only an object of this record's own field in our storage; anything else (a local path, a file: URL, another
  // host, bucket or record) is dropped, so no such text ever reaches the local row.
  const auto object = ownStorageObject(*url, field, recordId, remote_->storageEndpoint());
  if (!object) {
    appLog("⚠️ Dropped a file reference of " + recordId + ": no object of this record in our storage",
           LogLevel::warning);
    co_return std::nullopt;
  }
  const QString& name = object->fileName;
  std::optional<QString> path;
  if (const auto folder = makeRecordFolder(picturesRoot(), field, recordId, true)) path = QDir(*folder).filePath(name);
  if (!path) {
    appLog("⚠️ File of " + recordId + " not kept: its folder cannot be made inside the product folder",
           LogLevel::warning);
    co_return url;
  }
  // A file already in place is reused without a request. isSymLink() is asked as well because
  // exists() follows links and is false for a broken one.
  const QFileInfo existing(*path);
  if (existing.exists() || existing.isSymLink()) {
    if (ownLocalFile(picturesRoot(), field, recordId, path->toStdString())) co_return path->toStdString();
    appLog("⚠️ File of " + recordId + " not kept: its place holds something else", LogLevel::warning);
    co_return url;
  }
  appLog((contract ? "⬇️ Downloading contract file: " : "⬇️ Downloading tenant file: ") + name.toStdString(),
         LogLevel::debug);
  std::string error;
  auto bytes = co_await remote_->downloadFile(fileBucket(field), object->objectPath);
  if (!bytes) {
    error = bytes.failure().message;
  } else {
    // QSaveFile writes to a temporary file and renames it on commit(). A write cut short thus
    // leaves nothing under the final name, where the check above would take it for a finished
    // download.
    QSaveFile file(*path);
    const auto size = static_cast<qint64>(bytes.value().size());
    if (file.open(QIODevice::WriteOnly) && file.write(bytes.value().data(), size) == size && file.commit())
      co_return path->toStdString();
    error = file.errorString().toStdString();
  }
  // The record and the file, never the address: it may carry a signed token.
  appLog(std::string(contract ? "❌ Failed to download contract file " : "❌ Failed to download file ") +
             name.toStdString() + (contract ? " for " : " for tenant ") + recordId + ". Error: " + error,
         LogLevel::error);
  // Network and disk failures both end here. Handing back the URL keeps the reference, so a later
  // call can try the download again.
  co_return url;
}

void LeaseRepositoryImpl::collectStaleFiles(const std::vector<QString>& kept, const std::string& recordId,
                                            FileField field) {
  const auto folders = recordFolders(picturesRoot(), field, recordId);
  if (folders.empty()) return;
  // The download folder: "Tenant Files/<id>" or "Contract Files/<id>".
  const QString& folder = folders.back();
  // The canonical check resolves links first: a record folder that is a link to a place outside
  // the pictures root is not swept.
  if (!QFileInfo(folder).isDir() || !canonicalInside(picturesRoot(), folder)) return;
  std::set<QString> keep;
  // Both sides are compared as canonical paths, so two spellings of one file still match. With
  // nothing kept, each file listed in the folder is up for removal.
  for (const auto& k : kept) keep.insert(QFileInfo(k).canonicalFilePath());
  for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System)) {
    if (keep.count(entry.canonicalFilePath())) continue;
    // A link is removed as a link; its target is never touched.
    if (QFile::remove(entry.absoluteFilePath()))
      appLog("🧹 Garbage Collected: Deleted stale file " + entry.fileName().toStdString(), LogLevel::debug);
    else
      appLog("⚠️ Cleanup warning: could not delete " + entry.fileName().toStdString(), LogLevel::warning);
  }
}

}  // namespace tenvora
