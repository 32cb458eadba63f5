// Local copies of tenant pictures, identity documents and contract documents.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "core/platform/ProductFolder.h"
#include "features/lease/data/LeaseGuard.h"
#include "features/lease/data/LeaseRepositoryImpl.h"

namespace tenvora {
using namespace lease_detail;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Pictures/<folder>/<record id> under the product folder, created; none when it would lie outside.
std::optional<QString> recordFolder(const QString& folder, const std::string& recordId, bool create) {
  const QString root = productFolder();
  const QString path = QDir(root).filePath(QStringLiteral("Pictures/") + folder + "/" + sanitizeFileName(qs(recordId)));
  if (create && !QDir().mkpath(path)) throw std::runtime_error("cannot create the folder " + path.toStdString());
  if (!QFileInfo::exists(path)) return std::nullopt;
  return canonicalInside(root, path);
}

// "2026-01-15T09-00-00-000": the local time with every ":" and "." replaced.
QString fileTimestamp(const DateTime& now) {
  QString text = qs(now.toIso8601());
  text.replace(':', '-').replace('.', '-');
  return text;
}

// The object path inside the bucket: the URL path after the segment naming the bucket (the whole path without).
std::string objectPathOf(const std::string& url, const std::string& bucket) {
  const QStringList segments = QUrl(qs(url)).path(QUrl::FullyDecoded).split('/', Qt::SkipEmptyParts);
  const qsizetype at = segments.indexOf(qs(bucket));
  const QStringList rest = at < 0 ? segments : segments.mid(at + 1);
  return rest.join('/').toStdString();
}

QString lastSegmentOf(const std::string& url) {
  const QStringList segments = QUrl(qs(url)).path(QUrl::FullyDecoded).split('/', Qt::SkipEmptyParts);
  return segments.isEmpty() ? QString() : segments.last();
}

}  // namespace

QCoro::Task<StoredFile> LeaseRepositoryImpl::storeFile(QString folder, QString baseName, std::string bytes) {
  const QByteArray input = QByteArray::fromStdString(bytes);
  auto compressing = compressor_->compressImageBytes(input, baseName);
  const QByteArray stored = co_await std::move(compressing);
  const QString path = QDir(folder).filePath(baseName + storedFileExtension(stored));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(stored) != stored.size() || !file.flush()) {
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
  std::optional<QString> folder;
  std::string error = "the folder is outside the product folder";
  try {
    folder = recordFolder(kTenantFilesFolder, tenantId, true);
  } catch (const std::exception& e) {
    error = e.what();
  }
  StoredFile stored{std::nullopt, error};
  if (folder) {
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
  if (!bytes) co_return std::nullopt;
  std::optional<QString> folder;
  std::string error = "the folder is outside the product folder";
  try {
    folder = recordFolder(kContractDocumentsFolder, contractId, true);
  } catch (const std::exception& e) {
    error = e.what();
  }
  StoredFile stored{std::nullopt, error};
  if (folder) {
    const QString name = "contract_doc_" + fileTimestamp(now());
    auto storing = storeFile(*folder, name, std::move(*bytes));
    stored = co_await std::move(storing);
  }
  if (!stored.path)
    throw LeaseError("Failed to store contract file locally for contract " + contractId + ": " + stored.error);
  co_return stored.path;
}

void LeaseRepositoryImpl::deleteLocalFiles(const std::vector<std::optional<std::string>>& paths) {
  const QString root = productFolder();
  for (const auto& path : paths) {
    if (!path || path->empty() || path->starts_with("http")) continue;
    const QString file = qs(*path);
    if (!QFileInfo::exists(file)) continue;
    // Only our own copies: a path from a backend row never removes a file outside the product folder.
    const auto inside = canonicalInside(root, file);
    if (!inside || !QFileInfo(*inside).isFile()) {
      appLog("Local file outside the product folder not deleted", LogLevel::warning);
      continue;
    }
    QFile f(*inside);
    if (!f.remove())
      appLog("Error deleting local file at path " + *path + ": " + f.errorString().toStdString(), LogLevel::error);
  }
}

QCoro::Task<std::optional<std::string>> LeaseRepositoryImpl::downloadFile(std::optional<std::string> url,
                                                                          std::string recordId, const char* bucket,
                                                                          const char* folderName) {
  if (!url || !url->starts_with("http")) co_return url;
  const bool contract = std::string(bucket) == kContractBucket;
  const QString name = sanitizeFileName(lastSegmentOf(*url));
  std::optional<QString> path;
  std::string error;
  try {
    const auto folder = recordFolder(folderName, recordId, true);
    if (folder) path = QDir(*folder).filePath(name);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!path && error.empty()) {
    appLog("⚠️ File of " + recordId + " not kept: its folder would lie outside the product folder", LogLevel::warning);
    co_return url;
  }
  if (path && QFileInfo::exists(*path)) co_return path->toStdString();
  if (path) {
    appLog((contract ? "⬇️ Downloading contract file: " : "⬇️ Downloading tenant file: ") + name.toStdString(),
           LogLevel::debug);
    auto bytes = co_await remote_->downloadFile(bucket, objectPathOf(*url, bucket));
    if (!bytes) {
      error = bytes.failure().message;
    } else {
      QFile file(*path);
      const auto size = static_cast<qint64>(bytes.value().size());
      if (file.open(QIODevice::WriteOnly) && file.write(bytes.value().data(), size) == size && file.flush()) {
        file.close();
        co_return path->toStdString();
      }
      error = file.errorString().toStdString();
      file.close();
      QFile::remove(*path);
    }
  }
  // The record and the file, never the address: it may carry a signed token.
  appLog(std::string(contract ? "❌ Failed to download contract file " : "❌ Failed to download file ") +
             name.toStdString() + (contract ? " for " : " for tenant ") + recordId + ". Error: " + error,
         LogLevel::error);
  co_return url;
}

void LeaseRepositoryImpl::collectStaleFiles(const std::vector<QString>& kept, const std::string& recordId,
                                            const char* folderName) {
  try {
    const auto folder = recordFolder(folderName, recordId, false);
    if (!folder) return;
    std::set<QString> keep;
    for (const auto& k : kept) keep.insert(QFileInfo(k).canonicalFilePath());
    for (const QFileInfo& entry : QDir(*folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
      if (keep.count(entry.canonicalFilePath())) continue;
      if (QFile::remove(entry.absoluteFilePath()))
        appLog("🧹 Garbage Collected: Deleted stale file " + entry.fileName().toStdString(), LogLevel::debug);
    }
  } catch (const std::exception& e) {
    appLog(std::string("⚠️ Cleanup warning: ") + e.what(), LogLevel::warning);
  }
}

}  // namespace tenvora
