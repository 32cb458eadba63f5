#include "core/data/sync/FileRefs.h"

#include <QFileInfo>

#include "core/platform/ProductFolder.h"

namespace tenvora {

QString picturesRoot() { return productPath(QStringLiteral("Pictures")); }

FileRef classifyFileRef(std::string_view ref, const QString& root) {
  if (ref.empty()) return {};
  if (ref.substr(0, 4) == "http") return {FileRefKind::remote, {}};
  const QString path = QString::fromUtf8(ref.data(), static_cast<qsizetype>(ref.size()));
  const QFileInfo info(path);
  if (!info.exists()) return {FileRefKind::missing, {}};
  if (!info.isFile()) return {FileRefKind::outside, {}};
  if (auto canonical = canonicalInside(root, path)) return {FileRefKind::local, *canonical};
  return {FileRefKind::outside, {}};
}

}  // namespace tenvora
