/*
 * Gives each property type a fixed colour, looked up by enum value or by name. The name overload
 * parses first and then uses the enum overload, so both agree. Only the fallback, primaryColor,
 * depends on the theme.
 */
#include "core/ui/theme/PropertyTypeColor.h"

#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

QColor propertyTypeColor(PropertyType type) {
  switch (type) {
    case PropertyType::site: return QColor(0x5D, 0x40, 0x37);
    case PropertyType::building: return QColor(0x30, 0x3F, 0x9F);
    case PropertyType::floor: return QColor(0x45, 0x5A, 0x64);
    case PropertyType::room: return QColor(0x00, 0x97, 0xA7);
  }
  return theme().primaryColor;
}

std::optional<PropertyType> parsePropertyType(const QString& text) {
  // Case is ignored but spaces are not: "Room" matches, " room" does not.
  const QString t = text.toLower();
  if (t == "site") return PropertyType::site;
  if (t == "building") return PropertyType::building;
  if (t == "floor") return PropertyType::floor;
  if (t == "room") return PropertyType::room;
  return std::nullopt;
}

QColor propertyTypeColor(const QString& typeName) {
  const auto type = parsePropertyType(typeName);
  return type ? propertyTypeColor(*type) : theme().primaryColor;
}

}  // namespace tenvora
