#pragma once

namespace tenvora {

// The platform name the backend's version and ad rows are addressed to: the one this build runs on.
#if defined(_WIN32)
inline constexpr const char* kPlatformName = "windows";
#elif defined(__APPLE__)
inline constexpr const char* kPlatformName = "macos";
#else
inline constexpr const char* kPlatformName = "linux";
#endif

}  // namespace tenvora
