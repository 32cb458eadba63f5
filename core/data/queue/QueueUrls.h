#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/Json.h"

namespace tenvora {

// The backend table a REST URL addresses: the third path segment after "rest" and "v1".
std::optional<std::string> tableFromRestUrl(std::string_view url);

// A query parameter's value with anything up to its last "eq." cut off; none when the parameter is absent.
std::optional<std::string> eqFilterValue(std::string_view url, std::string_view parameter);

struct EntityRef {
  std::string entityId;   // "unknown" when the URL carries no key filter
  std::string modelType;  // "Unknown" when no path segment names a known table
  bool operator==(const EntityRef&) const = default;
};
// Which record a queued write is about, from its URL.
EntityRef entityRefFromRequest(std::string_view url);

// The storage URLs a backend row refers to.
std::vector<std::string> remoteFileRefsOfRow(std::string_view table, const Json& row);

}  // namespace tenvora
