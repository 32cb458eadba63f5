/*
 * Settles where the product's files live, prepares that folder for its owner alone, and vets paths
 * and file names. An environment variable overrides the default place under the user's documents.
 * productPath() goes through productFolder(), which creates the folder on demand but reports no
 * failure; ensureProductFolder() does the fuller check and gives a reason when it fails.
 */
#include "core/platform/ProductFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tenvora {

namespace {
// The execute bit is what lets the owner enter a folder.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool ownedByThisUser(const QFileInfo& info) {
#ifndef _WIN32
  return info.ownerId() == static_cast<uint>(::getuid());
#else
  Q_UNUSED(info);
  // With no user id to compare, the answer is no, so ensureProductFolder() leaves an existing
  // folder's permissions as they are.
  return false;
#endif
}
}  // namespace

QString productFolderPath() {
  QString folder = qEnvironmentVariable("TENVORA_HOME");
  if (folder.isEmpty())
    folder = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("Tenvora");
  return QDir(folder).absolutePath();
}

QString productFolder() {
  const QString folder = productFolderPath();
  if (!QFileInfo(folder).isDir() && QDir().mkpath(folder)) QFile::setPermissions(folder, kOwnerOnly);
  return folder;
}

Result<QString> ensureProductFolder() {
  const QString folder = productFolderPath();
  auto failed = [](const QString& reason) { return Failure::cache(reason.toStdString()); };
  const QFileInfo info(folder);
  if (info.exists() && !info.isDir()) return failed(QStringLiteral("a file is in the way of the folder"));
  if (!info.exists()) {
    if (!QDir().mkpath(folder)) return failed(QStringLiteral("the folder cannot be created"));
    if (!QFile::setPermissions(folder, kOwnerOnly)) return failed(QStringLiteral("the folder cannot be made private"));
  } else if (ownedByThisUser(info) &&
             (info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther))) {
    // A folder of an earlier build: tenants' data is nobody else's to read.
    QFile::setPermissions(folder, kOwnerOnly);
  }
  // Creating a real file also catches what permission bits do not show, such as a read-only mount.
  // The probe is deleted when it goes out of scope.
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
  if (!probe.open()) return failed(QStringLiteral("the folder cannot be written: ") + probe.errorString());
  return folder;
}

unsigned restrictNewFilesToOwner() {
#ifndef _WIN32
  // Strips group and other access from files created later: one asked for with 0666 gets 0600. The
  // previous mask is returned.
  return static_cast<unsigned>(::umask(077));
#else
  return 0;
#endif
}

QString productPath(const QString& relative) { return QDir(productFolder()).filePath(relative); }

std::optional<QString> canonicalInside(const QString& root, const QString& path) {
  if (path.startsWith("\\\\") || path.startsWith("//")) return std::nullopt;  // UNC and device paths
  // Canonical paths have links and ".." resolved, and come back empty for a path that does not
  // exist, so only existing files can be accepted.
  const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonicalRoot.isEmpty() || canonical.isEmpty()) return std::nullopt;
  // The added slash keeps siblings out: root "/a/b" admits "/a/b/c" but not "/a/bc".
  if (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + '/')) return canonical;
  return std::nullopt;
}

QString sanitizeFileName(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) out += '_';
    else out += c;
  }
  // Spaces go before the leading dots are looked for, since a space in front would hide them: "
  // ..a/b. " has become " ..a_b. " by now and ends as "a_b".
  out = out.trimmed();
  while (out.startsWith('.')) out.remove(0, 1);
  while (out.endsWith('.') || out.endsWith(' ')) out.chop(1);
  // A text of dots and spaces alone has nothing left here.
  if (out.isEmpty()) out = QStringLiteral("file");
  return out.left(120);
}

}  // namespace tenvora
