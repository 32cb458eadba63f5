/*
 * Finds the property type one level below a type name, and turns a page position into the bar's
 * layout and highlighted item.
 */
#include "app/home/HomeTabs.h"

namespace tenvora {

std::optional<PropertyType> childPropertyType(const QString& typeName) {
  if (typeName == "site") return PropertyType::building;
  if (typeName == "building") return PropertyType::floor;
  if (typeName == "floor") return PropertyType::room;
  return std::nullopt;
}

BarConfiguration barConfigurationFor(int currentPage) {
  if (currentPage == kPropertiesPosition) return {true, currentPage};
  return {false, itemOfPosition(currentPage)};
}

}  // namespace tenvora
