#pragma once
#include <QColor>
#include <QString>

#include <optional>

#include "core/foundation/Enums.h"

namespace tenvora {

// The colour family of a node type on the catalogue and details screens (shade 700): site brown, building
// indigo, floor blue grey, room cyan.
QColor propertyTypeColor(PropertyType type);
// By the type's name; another text gives the theme's primary colour.
QColor propertyTypeColor(const QString& typeName);
// "site", "building", "floor" or "room" without regard to case; anything else gives none.
std::optional<PropertyType> parsePropertyType(const QString& text);

}  // namespace tenvora
