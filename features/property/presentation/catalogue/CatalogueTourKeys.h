#pragma once

namespace tenvora {

// The catalogue tour's steps, in order: the narrow menu button, the current level's first card, its menu.
inline constexpr const char* kRefreshTourKey = "refreshKeyUnique";
inline constexpr const char* kPropertyTourKey = "propertyKeyUnique";
inline constexpr const char* kMenuTourKey = "menuKeyUnique";

}  // namespace tenvora
