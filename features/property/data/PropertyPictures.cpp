/*
 * Turns a node id and a file name into a checked path under the pictures root, and deletes the
 * local copies that are no longer wanted. Node paths start in folderOf; fileIn and
 * collectStaleImages build on it and stop when it gives none. Explicit deletes skip that step and
 * pass the root, field and record id straight to removeOwnLocalFiles. The only state is the root,
 * so each call looks at the disk afresh.
 */
#include "features/property/data/PropertyPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {

PropertyPictures::PropertyPictures(QString picturesRoot) : root_(std::move(picturesRoot)) {}

std::optional<QString> PropertyPictures::folderOf(const std::string& propertyId, bool create) const {
  if (!isUuid(propertyId)) return std::nullopt;
  const QString folder = QDir(root_).filePath(QStringLiteral("Property Files/") + QString::fromStdString(propertyId));
  if (!QFileInfo::exists(folder)) {
    // A missing folder's path is returned as it stands, so a value here does not mean the folder
    // exists; collectStaleImages tests isDir for that reason.
    if (!create) return folder;
    if (!QDir().mkpath(root_) || !canonicalInside(root_, root_) || !QDir().mkpath(folder)) return std::nullopt;
  }
  if (!canonicalInside(root_, folder)) return std::nullopt;
  return folder;
}

std::optional<QString> PropertyPictures::fileIn(const std::string& propertyId, const QString& fileName,
                                                bool create) const {
  if (!isPlainFileName(fileName)) return std::nullopt;
  auto folder = folderOf(propertyId, create);
  if (!folder) return std::nullopt;
  const QString path = QDir(*folder).filePath(fileName);
  // An existing entry must be one of the node's own copies: never a link, never another record's file.
  const QFileInfo entry(path);
  // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
  if ((entry.exists() || entry.isSymLink()) && !ownLocalFile(root_, FileField::propertyPicture, propertyId, path.toStdString()))
    return std::nullopt;
  return path;
}

void PropertyPictures::deleteLocalFiles(const std::vector<std::string>& entries, const std::string& propertyId) const {
  deleteRecordFiles(FileField::propertyPicture, propertyId, entries);
}

void PropertyPictures::deleteRecordFiles(FileField field, const std::string& recordId,
                                         const std::vector<std::string>& entries) const {
  for (const auto& entry : entries)
    if (entry.starts_with("http")) appLog("⏭️ Skipped remote URL (not a local file): " + entry, LogLevel::debug);
  const int deleted = removeOwnLocalFiles(root_, field, recordId, entries);
  // Whatever was not deleted counts as skipped, remote URLs included: five entries with two
  // deleted log three skipped. An empty list logs nothing.
  const auto skipped = entries.size() - static_cast<std::size_t>(deleted);
  if (deleted > 0 || skipped > 0)
    appLog("Local file cleanup: " + std::to_string(deleted) + " deleted, " + std::to_string(skipped) + " skipped",
           LogLevel::info);
}

void PropertyPictures::collectStaleImages(const std::vector<std::string>& keep, const std::string& propertyId) const {
  auto folder = folderOf(propertyId, false);
  if (!folder || !QFileInfo(*folder).isDir()) return;
  std::set<QString> kept;
  // Both sides are compared as absolute path text. A URL in `keep` matches no file here, and an
  // empty `keep` leaves every listed file open to removal.
  for (const auto& k : keep) kept.insert(QFileInfo(QString::fromStdString(k)).absoluteFilePath());
  // Hidden and system entries are listed too, or they would never be collected; subfolders are not
  // entered.
  const auto files = QDir(*folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& file : files) {
    if (kept.count(file.absoluteFilePath())) continue;
    if (!canonicalInside(root_, file.absoluteFilePath())) continue;
    if (QFile::remove(file.absoluteFilePath()))
      appLog("🧹 Garbage Collected: Deleted stale file " + file.fileName().toStdString(), LogLevel::debug);
    else
      appLog("⚠️ Cleanup warning: could not delete " + file.fileName().toStdString(), LogLevel::warning);
  }
}

}  // namespace tenvora
