#pragma once

namespace tenvora {

// A child of a window with this property set true (toasts, flash bars) stays above the window's routes.
inline constexpr const char* kAboveRoutesProperty = "tenvoraAboveRoutes";

}  // namespace tenvora
