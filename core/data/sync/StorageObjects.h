#pragma once
#include <optional>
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

// The object a public URL names in `bucket`.
struct StorageUrlParse {
  // unsafePath: a segment after the bucket is empty, ".", "..", or holds a backslash or an encoded "/".
  enum class Kind { outsideStorage, noObjectPath, unsafePath, objectPath };
  Kind kind = Kind::outsideStorage;
  std::string path;  // decoded, "/"-joined segments after the bucket name
};
// A URL belongs to the storage when it starts with `storageEndpoint` (backend URL + "/storage/v1"); its object
// path is what follows the first path segment equal to the bucket name.
StorageUrlParse parseStorageUrl(std::string_view url, std::string_view storageEndpoint, std::string_view bucket);

}  // namespace tenvora
