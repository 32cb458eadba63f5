/*
 * Stores queue rows as a JSON array in one file per user and reads them back with strict checks.
 * On the way out, encode turns rows into text and write puts it in the file that pathFor names; on
 * the way in, read returns the text and decode rebuilds the rows. The caller joins these steps and
 * supplies the product folder. The field names in encode must match decode's list, since decode
 * refuses a name it does not know.
 */
#include "core/data/quarantine/QuarantineFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#include <QFile>
#include <QSaveFile>

#include "core/data/models/RowFields.h"
#include "core/foundation/Json.h"
#include "core/foundation/Uuid.h"
#include "core/platform/ProductFolder.h"

namespace tenvora::quarantine_file {
namespace {
// The rename that replaced the file is on disk only once its folder is: the queue rows go right after.
void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
  // Calling fsync on the folder itself flushes its entries, which hold the new name. A folder that
  // does not open is passed over, and write still reports success.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
#else
  Q_UNUSED(folder);
#endif
}

Json text(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// Reads one column; a value of the wrong kind is a failure, a missing or null one leaves `out` as it is.
bool readText(const Json& o, const char* key, std::optional<std::string>& out) {
  const Json* v = rowField(o, key);
  if (!v) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}
bool readInt(const Json& o, const char* key, std::int64_t& out) {
  const Json* v = rowField(o, key);
  if (!v) return true;
  // A number written with a fraction part, such as 3.0, is parsed as floating point and refused
  // here.
  if (!v->is_number_integer()) return false;
  out = v->get<std::int64_t>();
  return true;
}
}  // namespace

QString folder(const QString& productFolder) { return QDir(productFolder).filePath("quarantine"); }

std::optional<QString> pathFor(const QString& productFolder, std::string_view userId) {
  // Refusing other ids keeps path parts such as "../" out of the file name.
  if (!isUuid(userId)) return std::nullopt;
  return QDir(folder(productFolder)).filePath(QString::fromUtf8(userId.data(), userId.size()) + ".json");
}

std::string encode(const std::vector<QueueRow>& rows) {
  Json array = Json::array();
  for (const auto& r : rows) {
    array.push_back(Json{{"id", r.id},
                         {"attempts", r.attempts},
                         {"body", text(r.body)},
                         {"encoding", text(r.encoding)},
                         {"headers", text(r.headers)},
                         {"locked", r.locked},
                         {"request_method", r.requestMethod},
                         {"updated_at", r.updatedAt},
                         {"url", r.url},
                         {"created_at", r.createdAt},
                         {"user_id", text(r.userId)}});
  }
  return array.dump();
}

Result<std::vector<QueueRow>> decode(const std::string& input) {
  // The third argument turns parse exceptions off, so bad text comes back as a discarded value.
  const Json array = Json::parse(input, nullptr, false);
  if (array.is_discarded()) return Failure::cache("the file is not JSON");
  if (!array.is_array()) return Failure::cache("the file is not a JSON array");
  static const std::vector<std::string> known{"id",         "attempts", "body", "encoding",   "headers", "locked",
                                              "request_method", "updated_at", "url",  "created_at", "user_id"};
  std::vector<QueueRow> rows;
  for (const auto& o : array) {
    // Accepted rows are already in the list, so with two of them the current one is row 3.
    const std::string where = "row " + std::to_string(rows.size() + 1);
    if (!o.is_object()) return Failure::cache(where + " is not an object");
    for (const auto& [key, _] : o.items())
      if (std::find(known.begin(), known.end(), key) == known.end())
        return Failure::cache(where + " has the unexpected field \"" + key + "\"");
    QueueRow row;
    // Held as optionals to tell a missing field from an empty one; the other fields may be absent
    // and then keep QueueRow's defaults.
    std::optional<std::string> method, url;
    if (!readInt(o, "id", row.id) || !readInt(o, "attempts", row.attempts) || !readText(o, "body", row.body) ||
        !readText(o, "encoding", row.encoding) || !readText(o, "headers", row.headers) ||
        !readInt(o, "locked", row.locked) || !readText(o, "request_method", method) ||
        !readInt(o, "updated_at", row.updatedAt) || !readText(o, "url", url) ||
        !readInt(o, "created_at", row.createdAt) || !readText(o, "user_id", row.userId))
      return Failure::cache(where + " has a value of the wrong kind");
    if (!method) return Failure::cache(where + " has no request_method");
    if (!url) return Failure::cache(where + " has no url");
    row.requestMethod = *method;
    row.url = *url;
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<std::string> read(const QString& productFolder, const QString& path) {
  // Links are followed before the check: the file must really lie in the product folder's quarantine folder.
  const auto inside = canonicalInside(productFolder, path);
  const auto inFolder = canonicalInside(folder(productFolder), path);
  if (!inside || !inFolder) return Failure::cache("the file lies outside the product folder's quarantine folder");
  // Opens the resolved path that passed the check, not the one handed in.
  QFile file(*inside);
  if (!file.open(QIODevice::ReadOnly)) return Failure::cache("cannot read the file: " + file.errorString().toStdString());
  return file.readAll().toStdString();
}

// A return before commit leaves an earlier file at this path as it was, since QSaveFile drops its
// temporary file. Callers may delete the queue rows only after success.
VoidResult write(const QString& path, const std::string& text) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return Failure::cache("cannot create the quarantine folder");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return Failure::cache(file.errorString().toStdString());
  // A short write counts as a failure, as the JSON array would be cut off.
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
    return Failure::cache(file.errorString().toStdString());
  if (!file.commit()) return Failure::cache(file.errorString().toStdString());
  syncFolder(QFileInfo(path).absolutePath());
  return {};
}

}  // namespace tenvora::quarantine_file
