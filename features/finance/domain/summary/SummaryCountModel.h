#pragma once
#include <map>
#include <optional>
#include <string>

#include "core/foundation/Enums.h"
#include "core/foundation/Json.h"

namespace tenvora {

// One node's counts: the sites, buildings, floors and rooms below it and the active leases on it and below.
struct SummaryCountModel {
  std::string propertyId;
  std::optional<std::string> parentId;
  PropertyType propertyType = PropertyType::site;
  std::map<std::string, int> propertyCounts;

  bool operator==(const SummaryCountModel&) const = default;
  // "property_id", "property_type" (upper case), "property_counts", "parent_id".
  Json toJson() const;
};
using SummaryCountEntity = SummaryCountModel;

// The portfolio's totals of the signed-in user.
struct SummaryCountTotalModel {
  int totalSites = 0;
  int totalBuildings = 0;
  int totalFloors = 0;
  int totalRooms = 0;
  int totalTenants = 0;
  CountType totalCountType = CountType::assets;

  bool operator==(const SummaryCountTotalModel&) const = default;
  // "total_sites" .. "total_tenants", "total_count_type" (upper case).
  Json toJson() const;
};
using SummaryCountTotalEntity = SummaryCountTotalModel;

}  // namespace tenvora
