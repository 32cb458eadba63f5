#include "core/data/sync/StorageObjects.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "core/backend/storage/ObjectPath.h"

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
  if (url.find('\\') != std::string_view::npos) return {Kind::unsafePath, {}};
  const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
  if (!parsed.isValid()) return {};
  // The raw segments, so that an encoded "/" or "." cannot hide a climb out of the folder.
  std::string_view path = url.substr(storageEndpoint.size());
  path = path.substr(0, path.find_first_of("?#"));
  std::vector<std::string_view> segments;
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  size_t at = 0;
  while (at < segments.size() && decodeSafeSegment(segments[at]) != std::optional<std::string>(std::string(bucket))) ++at;
  if (at >= segments.size()) return {Kind::noObjectPath, {}};
  if (at + 1 == segments.size() || (at + 2 == segments.size() && segments.back().empty())) return {Kind::noObjectPath, {}};
  std::string objectPath;
  for (size_t k = at + 1; k < segments.size(); ++k) {
    const auto segment = decodeSafeSegment(segments[k]);
    if (!segment) return {Kind::unsafePath, {}};
    objectPath += (objectPath.empty() ? "" : "/") + *segment;
  }
  return {Kind::objectPath, objectPath};
}

}  // namespace tenvora
