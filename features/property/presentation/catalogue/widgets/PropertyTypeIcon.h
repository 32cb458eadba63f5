#pragma once
#include <optional>
#include <string>

#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// The icon of a node type on the catalogue's screens; an unknown type text gets the generic level icon.
UiIcon propertyTypeIcon(PropertyType type);
UiIcon propertyTypeIcon(const std::optional<std::string>& typeText);

}  // namespace tenvora
