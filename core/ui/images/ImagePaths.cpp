/*
 * Paths are sorted by their text first, and the disk is asked only when the text does not settle
 * the matter. checkLocalPicture() builds on the same prefix tests and then requires an existing
 * file inside the pictures folder.
 */
#include "core/ui/images/ImagePaths.h"

#include <QFileInfo>
#include <QUrl>

#include "core/platform/ProductFolder.h"

namespace tenvora {
namespace {

bool isDevicePath(const QString& path) {
  static const QStringList prefixes{"//", "\\\\", "/dev/", "/proc/", "/sys/"};
  for (const QString& prefix : prefixes)
    if (path.startsWith(prefix)) return true;
  return false;
}

}  // namespace

bool isUncOrDevicePath(const QString& path) {
  const QString plain = path.startsWith("file://") ? path.mid(7) : path;
  // Tested as written and with forward slashes, so mixed forms such as "\/host" are caught as
  // well.
  return isDevicePath(plain) || isDevicePath(QString(plain).replace('\\', '/'));
}

bool isLocalPath(const QString& path) {
  if (path.startsWith("/") || path.startsWith("file://") || path.startsWith("./") || path.startsWith("../"))
    return true;
  if (path.contains(":\\")) return true;
  return !path.isEmpty() && QFileInfo(path).isFile();
}

bool isHttpUrl(const QString& text) { return text.startsWith("http://") || text.startsWith("https://"); }

QString picturesFolder() { return productPath("Pictures"); }

LocalPicture checkLocalPicture(const QString& path) {
  QString local = path;
  if (local.startsWith("file://")) local = QUrl(local).toLocalFile();
  if (local.isEmpty() || isDevicePath(local) || isUncOrDevicePath(path))
    return {LocalPictureAccess::refused, {}};
  // Comes before the folder test, so a nonexistent path outside the folder is reported as missing,
  // not refused.
  if (!QFileInfo(local).isFile()) return {LocalPictureAccess::missing, {}};
  if (auto inside = canonicalInside(picturesFolder(), local)) return {LocalPictureAccess::allowed, *inside};
  return {LocalPictureAccess::refused, {}};
}

}  // namespace tenvora
