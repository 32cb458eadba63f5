#pragma once
#include <memory>

#include "app/settings/Settings.h"
#include "app/settings/SettingsLocalDataSource.h"
#include "core/foundation/Result.h"

namespace tenvora {

class SettingsRepository {
 public:
  virtual ~SettingsRepository() = default;
  virtual Result<Settings> getSettings() = 0;
  virtual VoidResult saveSettings(const Settings& settings) = 0;
};

class SettingsRepositoryImpl final : public SettingsRepository {
 public:
  explicit SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDataSource> local) : local_(std::move(local)) {}
  Result<Settings> getSettings() override { return local_->read().fields; }
  VoidResult saveSettings(const Settings& settings) override { return local_->write(SettingsModel{settings}); }

 private:
  std::shared_ptr<SettingsLocalDataSource> local_;
};

}  // namespace tenvora
