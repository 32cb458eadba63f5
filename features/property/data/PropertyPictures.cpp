#include "features/property/data/PropertyPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

#include "core/data/sync/FileRefs.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {

bool isPlainFileName(const QString& name) {
  static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1String("..")))
    return false;
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
        c.unicode() == 0x7f)
      return false;
  return !reserved.match(name).hasMatch();
}

PropertyPictures::PropertyPictures(QString picturesRoot) : root_(std::move(picturesRoot)) {}

std::optional<QString> PropertyPictures::folderOf(const std::string& propertyId, bool create) const {
  if (!isUuid(propertyId)) return std::nullopt;
  const QString folder = QDir(root_).filePath(QStringLiteral("Property Files/") + QString::fromStdString(propertyId));
  if (!QFileInfo::exists(folder)) {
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
  // An existing entry (say a link) must resolve inside the tree too.
  if (QFileInfo::exists(path) && !canonicalInside(root_, path)) return std::nullopt;
  return path;
}

bool PropertyPictures::isLocalPicture(const std::string& path) const {
  return classifyFileRef(path, root_).kind == FileRefKind::local;
}

void PropertyPictures::deleteLocalFiles(const std::vector<std::string>& entries) const {
  int deleted = 0, skipped = 0;
  for (const auto& entry : entries) {
    if (entry.starts_with("http")) {
      ++skipped;
      appLog("⏭️ Skipped remote URL (not a local file): " + entry, LogLevel::debug);
      continue;
    }
    const FileRef ref = classifyFileRef(entry, root_);
    if (ref.kind == FileRefKind::missing || ref.kind == FileRefKind::none) {
      ++skipped;
      appLog("⚠️ Local file not found (already deleted?): " + entry, LogLevel::debug);
      continue;
    }
    if (ref.kind != FileRefKind::local) {
      ++skipped;
      appLog("⚠️ Left a file outside the pictures folder: " + entry, LogLevel::warning);
      continue;
    }
    if (QFile::remove(ref.path)) {
      ++deleted;
      appLog("🧹 Successfully deleted local file: " + entry, LogLevel::debug);
    } else {
      appLog("❌ Error deleting local file at path " + entry + ": the file could not be removed\n    at deleteLocalFiles",
             LogLevel::error);
    }
  }
  if (deleted > 0 || skipped > 0)
    appLog("Local file cleanup: " + std::to_string(deleted) + " deleted, " + std::to_string(skipped) + " skipped",
           LogLevel::info);
}

void PropertyPictures::collectStaleImages(const std::vector<std::string>& keep, const std::string& propertyId) const {
  auto folder = folderOf(propertyId, false);
  if (!folder || !QFileInfo(*folder).isDir()) return;
  std::set<QString> kept;
  for (const auto& k : keep) kept.insert(QFileInfo(QString::fromStdString(k)).absoluteFilePath());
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
