#pragma once

namespace tenvora {

// The platform name the backend's version and ad rows are addressed to.
inline constexpr const char* kPlatformName = "windows";

}  // namespace tenvora
