/*
 * Ties file references to the record that owns them, both as objects in storage and as copies on
 * disk. A URL is accepted only if rebuilding the object path from its parts gives the same path,
 * and a local path only if its resolved parent is one of the record's folders. Reading, uploading
 * and deleting local copies all rest on that second check, so loosening it widens what may be
 * deleted. No state is kept between calls, but the answers about local paths depend on the disk at
 * that moment.
 */
#include "core/data/sync/FileRefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/backend/storage/ObjectPath.h"
#include "core/data/sync/StorageObjects.h"
#include "core/foundation/AppLog.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// These names are part of the paths on disk, so changing one would leave existing copies outside
// the folders that are searched.
const char* folderOf(FileField field) {
  switch (field) {
    case FileField::propertyPicture: return "Property Files";
    case FileField::tenantPicture:
    case FileField::tenantIdDocument: return "Tenant Files";
    case FileField::contractDocument: return "contracts";
  }
  return "";
}

// An id becomes a folder name, so it must pass the same test as a file name. An id such as "../x"
// would otherwise lead out of the record's folder.
bool isPlainId(std::string_view id) { return !id.empty() && id.size() <= 128 && isPlainFileName(qs(id)); }

}  // namespace

const char* fileBucket(FileField field) {
  switch (field) {
    case FileField::propertyPicture: return kPropertyFilesBucket;
    case FileField::tenantPicture:
    case FileField::tenantIdDocument: return kTenantFilesBucket;
    case FileField::contractDocument: return kContractFilesBucket;
  }
  return "";
}

// Columns are matched exactly, including case.
std::optional<FileField> fileFieldOfColumn(std::string_view column) {
  if (column == "property_picture_urls") return FileField::propertyPicture;
  if (column == "tenant_picture_url") return FileField::tenantPicture;
  if (column == "tenant_id_url") return FileField::tenantIdDocument;
  if (column == "government_contract_url") return FileField::contractDocument;
  return std::nullopt;
}

QString picturesRoot() { return productPath(QStringLiteral("Pictures")); }

bool isPlainFileName(const QString& name) {
  // The device names are matched in any case and with any extension: "CON" and "com1.txt" are
  // reserved, "console" is not. The expression is built once and reused.
  static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
  // Two dots in a row are refused anywhere, so "a..b" fails as well as "..".
  if (name.isEmpty() || name.size() > 255 || name.contains(QLatin1String(".."))) return false;
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
        c.unicode() == 0x7f)
      return false;
  // A leading dot is refused too, which rules out "." and hidden files.
  return !name.startsWith(QLatin1Char('.')) && !reserved.match(name).hasMatch();
}

std::string ownObjectPath(FileField field, std::string_view recordId, std::string_view fileName) {
  switch (field) {
    case FileField::propertyPicture: return propertyObjectPath(recordId, fileName);
    case FileField::tenantPicture: return tenantObjectPath(recordId, "picture", fileName);
    case FileField::tenantIdDocument: return tenantObjectPath(recordId, "id", fileName);
    case FileField::contractDocument: return contractObjectPath(recordId, fileName);
  }
  return {};
}

// The checks go from cheap to exact: the id, the bucket, the record's segment and the file name,
// then the whole path.
std::optional<OwnStorageObject> ownStorageObject(std::string_view url, FileField field, std::string_view recordId,
                                                 std::string_view storageEndpoint) {
  if (storageEndpoint.empty() || !isPlainId(recordId)) return std::nullopt;
  const auto object = storageObjectOfUrl(url, storageEndpoint);
  if (!object || object->bucket != fileBucket(field)) return std::nullopt;
  const std::vector<std::string>& segments = object->segments;
  // The shortest accepted shape is "properties/<id>/<name>", with the record id in second place
  // for every field. The size check also keeps the index in range.
  if (segments.size() < 3 || segments[1] != recordId) return std::nullopt;
  const QString name = QString::fromStdString(segments.back());
  if (!isPlainFileName(name)) return std::nullopt;
  // Exactly the path our own upload of this field makes.
  std::string joined;
  for (const auto& s : segments) joined += (joined.empty() ? "" : "/") + s;
  // This catches what the single checks let through, such as an object in the "id" folder offered
  // for a tenant's picture, or extra folders between the id and the name.
  if (joined != ownObjectPath(field, recordId, segments.back())) return std::nullopt;
  return OwnStorageObject{joined, name};
}

std::string urlForLog(std::string_view url) {
  // Without a query or fragment `cut` is npos, and substr then returns the whole URL. Otherwise
  // the "?…" shows that something was left out.
  const auto cut = url.find_first_of("?#");
  return std::string(url.substr(0, cut)) + (cut == std::string_view::npos ? "" : "?…");
}

std::vector<QString> recordFolders(const QString& root, FileField field, std::string_view recordId) {
  if (!isPlainId(recordId)) return {};
  const QDir base(root);
  // The writing folder comes first and the download folder last. makeRecordFolder relies on this,
  // and for fields with a single folder both are the same.
  std::vector<QString> out{base.filePath(QString::fromUtf8(folderOf(field)) + '/' + qs(recordId))};
  if (field == FileField::contractDocument) out.push_back(base.filePath(QStringLiteral("Contract Files/") + qs(recordId)));
  return out;
}

std::optional<QString> makeRecordFolder(const QString& root, FileField field, std::string_view recordId,
                                        bool downloads) {
  const auto folders = recordFolders(root, field, recordId);
  if (folders.empty()) return std::nullopt;
  const QString& folder = downloads ? folders.back() : folders.front();
  if (!QDir().mkpath(root) || !QDir().mkpath(folder)) return std::nullopt;
  // Checked after creation, so that it is the existing folder that gets resolved. A link on the
  // way could otherwise lead outside `root`.
  if (!canonicalInside(root, folder) || !QFileInfo(folder).isDir()) return std::nullopt;
  return folder;
}

std::optional<QString> ownLocalFile(const QString& root, FileField field, std::string_view recordId,
                                    std::string_view path) {
  // Overlong input is turned away before it reaches the file system.
  if (path.empty() || path.size() > 4096) return std::nullopt;
  const QString file = qs(path);
  // Relative paths would resolve against the working directory; "file:" and other schemes are no paths.
  if (!QDir::isAbsolutePath(file) || file.startsWith(QLatin1String("//")) || file.startsWith(QLatin1String("\\\\")))
    return std::nullopt;
  const QFileInfo info(file);
  // isFile follows links and would accept a link to a regular file, hence the separate link test.
  if (info.isSymLink() || !info.isFile() || !isPlainFileName(info.fileName())) return std::nullopt;
  const QString canonical = info.canonicalFilePath();
  if (canonical.isEmpty()) return std::nullopt;
  const QString parent = QFileInfo(canonical).absolutePath();
  for (const QString& folder : recordFolders(root, field, recordId)) {
    const auto inside = canonicalInside(root, folder);
    // The parent must equal the folder and not merely lie below it, so a file in a subfolder of
    // the record's folder is not accepted. Both sides are resolved, which lets the comparison hold
    // when a folder above is reached through a link.
    if (inside && *inside == parent) return canonical;
  }
  return std::nullopt;
}

// One file that cannot be removed does not stop the others. It is logged and left out of the
// count.
int removeOwnLocalFiles(const QString& root, FileField field, std::string_view recordId,
                        const std::vector<std::string>& paths) {
  int removed = 0;
  for (const auto& path : paths) {
    if (path.empty() || path.starts_with("http")) continue;
    if (auto own = ownLocalFile(root, field, recordId, path)) {
      // The resolved path is removed, not the text passed in, so the file deleted is the one that
      // was checked.
      QFile file(*own);
      if (file.remove()) {
        ++removed;
        appLog("🧹 Deleted local file " + QFileInfo(*own).fileName().toStdString(), LogLevel::debug);
      } else {
        appLog("❌ Error deleting local file at path " + path + ": " + file.errorString().toStdString(),
               LogLevel::error);
      }
    } else if (QFileInfo::exists(qs(path)) || QFileInfo(qs(path)).isSymLink()) {
      // Logged only when something is at that path, a dangling link included. A path to nothing is
      // passed over silently.
      appLog("⚠️ Left a file that is no local copy of record " + std::string(recordId), LogLevel::warning);
    }
  }
  return removed;
}

FileRef classifyFileRef(std::string_view ref, const QString& root, FileField field, std::string_view recordId) {
  if (ref.empty()) return {};
  // Only the prefix is looked at here. Whether the URL names an object of this record is for
  // ownStorageObject to decide.
  if (ref.substr(0, 4) == "http") return {FileRefKind::remote, {}};
  if (auto own = ownLocalFile(root, field, recordId, ref)) return {FileRefKind::local, *own};
  const QString path = qs(ref);
  // exists() is false for a link whose target is gone, so links are tested separately and count as
  // outside, not missing. A relative path also falls through to outside, whether or not it names a
  // file.
  if (QDir::isAbsolutePath(path) && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
    return {FileRefKind::missing, {}};
  return {FileRefKind::outside, {}};
}

}  // namespace tenvora
