/*
 * Builds storage object paths by plain concatenation, relative to the bucket and without a leading
 * slash.
 */
#include "core/data/sync/StorageObjects.h"

namespace tenvora {

std::string propertyObjectPath(std::string_view propertyId, std::string_view fileName) {
  return "properties/" + std::string(propertyId) + "/" + std::string(fileName);
}

// The file type is a folder of its own: "t1", "id" and "a.jpg" give "tenants/t1/id/a.jpg", apart
// from a picture of the same name.
std::string tenantObjectPath(std::string_view tenantId, std::string_view fileType, std::string_view fileName) {
  return "tenants/" + std::string(tenantId) + "/" + std::string(fileType) + "/" + std::string(fileName);
}

std::string contractObjectPath(std::string_view contractId, std::string_view fileName) {
  return "contracts/" + std::string(contractId) + "/doc/" + std::string(fileName);
}

}  // namespace tenvora
