#pragma once
#include <chrono>
#include <string>

namespace tenvora {

// Where the hosted backend is and its public anonymous key.
struct BackendConfig {
  std::string url;      // base address without a trailing "/"
  std::string anonKey;  // public by design; sent as "apikey"

  std::string restUrl() const { return url + "/rest/v1"; }
  std::string authUrl() const { return url + "/auth/v1"; }
  std::string storageUrl() const { return url + "/storage/v1"; }
  std::string functionsUrl() const { return url + "/functions/v1"; }
  // The realtime socket address: http becomes ws, https becomes wss.
  std::string realtimeUrl() const;

  bool operator==(const BackendConfig&) const = default;
};

// Every request has a time limit; callers may give a shorter one.
inline constexpr std::chrono::milliseconds kDefaultBackendTimeout{30000};

// The build-time settings TENVORA_BACKEND_URL / TENVORA_BACKEND_ANON_KEY, each overridden by the
// environment variable of the same name when that is set and not empty.
BackendConfig backendConfigFromBuild();

}  // namespace tenvora
