/*
 * Turns the per-node counts and the portfolio totals into JSON objects, with enum names written in
 * upper case.
 */
#include "features/finance/domain/summary/SummaryCountModel.h"

#include <QString>

#include "core/foundation/EnumNames.h"

namespace tenvora {
namespace {
std::string upperCaseName(std::string_view name) { return QString::fromUtf8(name.data(), int(name.size())).toUpper().toStdString(); }
}  // namespace

Json SummaryCountModel::toJson() const {
  Json counts = Json::object();
  // The map's keys are copied as they stand, so a model without counts gives an empty object.
  for (const auto& [key, value] : propertyCounts) counts[key] = value;
  Json j = Json::object();
  j["property_id"] = propertyId;
  j["property_type"] = upperCaseName(enumName(propertyType));
  j["property_counts"] = counts;
  // The key is written even for a node without a parent, with null as its value.
  j["parent_id"] = parentId ? Json(*parentId) : Json(nullptr);
  return j;
}

Json SummaryCountTotalModel::toJson() const {
  Json j = Json::object();
  j["total_sites"] = totalSites;
  j["total_buildings"] = totalBuildings;
  j["total_floors"] = totalFloors;
  j["total_rooms"] = totalRooms;
  j["total_tenants"] = totalTenants;
  j["total_count_type"] = upperCaseName(enumName(totalCountType));
  return j;
}

}  // namespace tenvora
