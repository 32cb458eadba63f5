/*
 * Adapts the local data source to the domain interface by wrapping and unwrapping SettingsModel.
 * getSettings always succeeds here, because read() answers with defaults instead of an error; only
 * saving can report a failure.
 */
#pragma once
#include <memory>

#include "features/settings/data/SettingsLocalDataSource.h"
#include "features/settings/domain/SettingsRepository.h"

namespace tenvora {

class SettingsRepositoryImpl final : public SettingsRepository {
 public:
  explicit SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDataSource> local) : local_(std::move(local)) {}
  Result<Settings> getSettings() override { return local_->read().fields; }
  VoidResult saveSettings(const Settings& settings) override { return local_->write(SettingsModel{settings}); }

 private:
  std::shared_ptr<SettingsLocalDataSource> local_;
};

}  // namespace tenvora
