#include "core/platform/ProductFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tenvora {

QString productFolder() {
  QString folder = qEnvironmentVariable("TENVORA_HOME");
  if (folder.isEmpty())
    folder = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("Tenvora");
  QDir().mkpath(folder);
  return QDir(folder).absolutePath();
}

QString productPath(const QString& relative) { return QDir(productFolder()).filePath(relative); }

std::optional<QString> canonicalInside(const QString& root, const QString& path) {
  if (path.startsWith("\\\\") || path.startsWith("//")) return std::nullopt;  // UNC and device paths
  const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonicalRoot.isEmpty() || canonical.isEmpty()) return std::nullopt;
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
  out = out.trimmed();
  while (out.startsWith('.')) out.remove(0, 1);
  while (out.endsWith('.') || out.endsWith(' ')) out.chop(1);
  if (out.isEmpty()) out = QStringLiteral("file");
  return out.left(120);
}

}  // namespace tenvora
