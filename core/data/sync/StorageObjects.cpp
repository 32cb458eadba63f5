#include "core/data/sync/StorageObjects.h"

#include <QStringList>
#include <QUrl>

namespace tenvora {

std::string propertyObjectPath(std::string_view propertyId, std::string_view fileName) {
  return "properties/" + std::string(propertyId) + "/" + std::string(fileName);
}

std::string tenantObjectPath(std::string_view tenantId, std::string_view fileType, std::string_view fileName) {
  return "tenants/" + std::string(tenantId) + "/" + std::string(fileType) + "/" + std::string(fileName);
}

std::string contractObjectPath(std::string_view contractId, std::string_view fileName) {
  return "contracts/" + std::string(contractId) + "/doc/" + std::string(fileName);
}

StorageUrlParse parseStorageUrl(std::string_view url, std::string_view storageEndpoint, std::string_view bucket) {
  using Kind = StorageUrlParse::Kind;
  if (storageEndpoint.empty() || url.substr(0, storageEndpoint.size()) != storageEndpoint) return {};
  if (url.size() > storageEndpoint.size() && url[storageEndpoint.size()] != '/') return {};  // ".../storage/v1x"
  const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
  if (!parsed.isValid()) return {};
  const QStringList segments = parsed.path(QUrl::FullyDecoded).split('/', Qt::SkipEmptyParts);
  const QString bucketName = QString::fromUtf8(bucket.data(), static_cast<qsizetype>(bucket.size()));
  const qsizetype at = segments.indexOf(bucketName);
  if (at < 0 || at == segments.size() - 1) return {Kind::noObjectPath, {}};
  return {Kind::objectPath, segments.mid(at + 1).join('/').toStdString()};
}

}  // namespace tenvora
