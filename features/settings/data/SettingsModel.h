#pragma once
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"
#include "features/settings/domain/Settings.h"

namespace tenvora {

// The stored form of Settings: one JSON object under "app_settings", keys in a fixed order.
// A separate type, so an in-memory Settings never compares equal to a stored form.
struct SettingsModel {
  Settings fields;

  bool operator==(const SettingsModel&) const = default;

  Json toJson() const;
  // Strict: a present key of the wrong kind (15.0 for the interval, "yes" for a flag, a number
  // for a text) fails the whole object. Missing or null keys take their defaults; an unknown
  // "themeMode" text reads as system.
  static Result<SettingsModel> fromJson(const Json& json);
};

}  // namespace tenvora
