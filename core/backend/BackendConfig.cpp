/*
 * Settles the backend address and key at run time, taking a non-empty environment variable before
 * the built-in value, and derives the socket address from the base address.
 */
#include "core/backend/BackendConfig.h"

#include <cstdlib>

#ifndef TENVORA_BACKEND_URL_DEFAULT
#define TENVORA_BACKEND_URL_DEFAULT ""
#endif
#ifndef TENVORA_BACKEND_ANON_KEY_DEFAULT
#define TENVORA_BACKEND_ANON_KEY_DEFAULT ""
#endif

namespace tenvora {
namespace {
std::string setting(const char* name, const char* builtIn) {
  const char* env = std::getenv(name);
  return env && *env ? std::string(env) : std::string(builtIn);
}
// Service paths are appended with a leading slash, so "host//" must become "host" to avoid doubled
// slashes.
std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}
}  // namespace

std::string BackendConfig::realtimeUrl() const {
  // Eight and seven are the lengths of the scheme prefixes being swapped; a url with neither is
  // kept as it is.
  if (url.rfind("https://", 0) == 0) return "wss://" + url.substr(8) + "/realtime/v1";
  if (url.rfind("http://", 0) == 0) return "ws://" + url.substr(7) + "/realtime/v1";
  return url + "/realtime/v1";
}

BackendConfig backendConfigFromBuild() {
  return {withoutTrailingSlash(setting("TENVORA_BACKEND_URL", TENVORA_BACKEND_URL_DEFAULT)),
          setting("TENVORA_BACKEND_ANON_KEY", TENVORA_BACKEND_ANON_KEY_DEFAULT)};
}

}  // namespace tenvora
