#pragma once
#include <string>
#include <string_view>

namespace tenvora {

inline constexpr const char* kPropertyFilesBucket = "property-files";
inline constexpr const char* kTenantFilesBucket = "tenant-files";
inline constexpr const char* kContractFilesBucket = "contract-files";
inline constexpr const char* kImageContentType = "image/jpeg";

// Object paths inside the buckets; ids are UUIDs, file names the last component of a local path.
std::string propertyObjectPath(std::string_view propertyId, std::string_view fileName);
// fileType: "picture" or "id".
std::string tenantObjectPath(std::string_view tenantId, std::string_view fileType, std::string_view fileName);
std::string contractObjectPath(std::string_view contractId, std::string_view fileName);

}  // namespace tenvora
