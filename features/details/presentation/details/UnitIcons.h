#pragma once
#include <optional>

#include "core/foundation/Enums.h"
#include "core/ui/assets/ControlAssets.h"

namespace tenvora {

// The icon of a node type on the details screens; none: the generic level icon.
inline UiIcon unitTypeIcon(std::optional<PropertyType> type) {
  if (!type) return icons::levelOther();
  switch (*type) {
    case PropertyType::site: return icons::levelHome();
    case PropertyType::building: return icons::levelBuilding();
    case PropertyType::floor: return icons::levelFloor();
    case PropertyType::room: return icons::levelRoom();
  }
  return icons::levelOther();
}

}  // namespace tenvora
