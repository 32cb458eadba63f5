#pragma once
#include <memory>

#include "core/platform/Preferences.h"
#include "features/settings/data/SettingsModel.h"

namespace tenvora {

inline constexpr const char* kSettingsPreferenceKey = "app_settings";

class SettingsLocalDataSource {
 public:
  virtual ~SettingsLocalDataSource() = default;
  // Never fails: nothing stored or an unreadable object gives the defaults.
  virtual SettingsModel read() = 0;
  virtual VoidResult write(const SettingsModel& model) = 0;
};

class SettingsLocalDataSourceImpl final : public SettingsLocalDataSource {
 public:
  explicit SettingsLocalDataSourceImpl(std::shared_ptr<Preferences> preferences);
  // An unreadable object is removed so the next start sees the defaults too.
  SettingsModel read() override;
  VoidResult write(const SettingsModel& model) override;

 private:
  std::shared_ptr<Preferences> preferences_;
};

}  // namespace tenvora
