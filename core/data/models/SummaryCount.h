#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/foundation/Enums.h"

namespace tenvora {

// Counts below one property node. Declared with its table, but nothing writes it.
struct SummaryCount {
  std::optional<std::int64_t> primaryKey{};
  std::string propertyId{};  // required
  std::string userId{};      // required
  std::optional<std::string> parentId{};
  PropertyType propertyType = PropertyType::site;        // required
  std::map<std::string, std::int64_t> propertyCounts{};  // count per kind name; empty when none

  bool operator==(const SummaryCount&) const = default;
};

}  // namespace tenvora
