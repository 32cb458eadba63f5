#pragma once
// The one rule for the file fields of records (property pictures, a tenant's picture and identity document, a
// contract's document). From the backend a field is accepted only as the public URL of an object of that
// record's own field in our storage; the device keeps its copies in the record's own folders under Pictures/,
// with names we make, and only such files are ever read, uploaded, moved or deleted by file code.
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvora {

enum class FileField { propertyPicture, tenantPicture, tenantIdDocument, contractDocument };

// The bucket of the field's objects.
const char* fileBucket(FileField field);
// The field of a backend file column ("property_picture_urls", "tenant_picture_url", "tenant_id_url",
// "government_contract_url"); none for any other column.
std::optional<FileField> fileFieldOfColumn(std::string_view column);

// The folder under which the application keeps the pictures and documents the user attached.
QString picturesRoot();

// A name with no separator, no "..", ":" or control character and no reserved device name.
bool isPlainFileName(const QString& name);

// The object path of a file of the record in its bucket: "properties/<id>/<name>", "tenants/<id>/picture/<name>",
// "tenants/<id>/id/<name>" or "contracts/<id>/doc/<name>".
std::string ownObjectPath(FileField field, std::string_view recordId, std::string_view fileName);

// An object of the record's own field in our storage, named by one of its URLs.
struct OwnStorageObject {
  std::string objectPath;
  QString fileName;  // a plain name
};
// The one rule for which stored object a URL may name for a record, for downloads and removals alike: the object
// `url` names when, decoded, it is the public, signed or session URL of an object of this record's field under
// `storageEndpoint` (the backend URL + "/storage/v1"), a query or fragment ignored; none for anything else: local
// paths, file:// URLs, other hosts, other buckets, other records' folders, "..", encoded separators.
std::optional<OwnStorageObject> ownStorageObject(std::string_view url, FileField field, std::string_view recordId,
                                                 std::string_view storageEndpoint);

// The URL as a log line may show it: without its query and fragment, which may carry a signed URL's token.
std::string urlForLog(std::string_view url);

// The record's folders under `root`: where its files are written ("Property Files/<id>", "Tenant Files/<id>",
// "contracts/<id>") and, for contracts, also where downloads land ("Contract Files/<id>"). None for an id that
// cannot name a folder.
std::vector<QString> recordFolders(const QString& root, FileField field, std::string_view recordId);
// The record's folder for a new file (`downloads` picks "Contract Files" for a contract), created when missing;
// none when it cannot be made or does not resolve inside `root`.
std::optional<QString> makeRecordFolder(const QString& root, FileField field, std::string_view recordId,
                                        bool downloads = false);

// The canonical path of `path` when it is one of our copies for the record: an absolute path to a regular file
// (no link) with a plain name directly in one of the record's folders, which lies inside `root`.
std::optional<QString> ownLocalFile(const QString& root, FileField field, std::string_view recordId,
                                    std::string_view path);
// Deletes the record's own copies among `paths` (URLs and anything else are passed over, the latter logged).
// Returns how many files were deleted.
int removeOwnLocalFiles(const QString& root, FileField field, std::string_view recordId,
                        const std::vector<std::string>& paths);

// What a file field of a record holds, for the sync's uploads.
enum class FileRefKind {
  none,     // empty: the record has no such file
  remote,   // a public URL ("http..."), already in storage
  local,    // one of the record's own copies: the only kind ever read, uploaded or deleted
  missing,  // a path to nothing: left alone
  outside,  // any other path: ignored, never read, uploaded or deleted
};

struct FileRef {
  FileRefKind kind = FileRefKind::none;
  QString path;  // the canonical path of a local file
};

// How `ref` of the record's `field` is to be treated; `root` is picturesRoot() outside tests.
FileRef classifyFileRef(std::string_view ref, const QString& root, FileField field, std::string_view recordId);

}  // namespace tenvora
