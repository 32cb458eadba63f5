#pragma once
#include <optional>
#include <string>

#include "core/foundation/Enums.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// The newest published build of a platform, from the backend table "app_versions".
struct AppVersion {
  std::string platform;
  std::int64_t versionCode = 0;
  std::string versionName;
  std::int64_t minSupportedVersionCode = 0;
  bool isForceUpdate = false;
  bool isKillSwitchActive = false;
  std::optional<std::string> updateMessage;
  std::optional<std::string> downloadUrl;

  bool operator==(const AppVersion&) const = default;
};

struct AppVersionModel {
  // Required keys must be present; a present key of another type fails the read.
  static Result<AppVersion> fromJson(const Json& row);
};

struct VersionCheckResult {
  AppVersionStatus status = AppVersionStatus::upToDate;
  std::optional<std::string> currentVersion;
  std::optional<std::string> latestVersion;
  std::optional<std::string> message;
  std::optional<std::string> downloadUrl;

  bool operator==(const VersionCheckResult&) const = default;
};

}  // namespace tenvora
