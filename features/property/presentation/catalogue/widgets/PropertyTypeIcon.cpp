/*
 * Maps a node type, or a text parsed into one, to its icon.
 */
#include "features/property/presentation/catalogue/widgets/PropertyTypeIcon.h"

#include "core/ui/assets/ControlAssets.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"

namespace tenvora {

UiIcon propertyTypeIcon(PropertyType type) {
  switch (type) {
    case PropertyType::site: return icons::levelBuilding();
    case PropertyType::building: return icons::building();
    case PropertyType::floor: return icons::levelFloor();
    case PropertyType::room: return icons::levelRoom();
  }
  // Reached by a value that matches none of the cases above, so the function returns an icon on
  // every path.
  return icons::levelOther();
}

UiIcon propertyTypeIcon(const std::optional<std::string>& typeText) {
  const auto type = propertyTypeFromText(typeText);
  return type ? propertyTypeIcon(*type) : icons::levelOther();
}

}  // namespace tenvora
