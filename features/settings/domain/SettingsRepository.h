/*
 * Abstract store through which the use cases load and save Settings, with failures returned as
 * results.
 */
#pragma once
#include "core/foundation/Result.h"
#include "features/settings/domain/Settings.h"

namespace tenvora {

class SettingsRepository {
 public:
  virtual ~SettingsRepository() = default;
  virtual Result<Settings> getSettings() = 0;
  virtual VoidResult saveSettings(const Settings& settings) = 0;
};

}  // namespace tenvora
