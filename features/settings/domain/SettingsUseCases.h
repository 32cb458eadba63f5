/*
 * Wraps loading and saving of the settings in two callable objects, so SettingsBloc depends on
 * these and not on the repository. Each forwards to the shared repository and returns its result
 * unchanged, which leaves error handling to the caller.
 */
#pragma once
#include <memory>

#include "features/settings/domain/SettingsRepository.h"

namespace tenvora {

class GetSettingsUseCase {
 public:
  explicit GetSettingsUseCase(std::shared_ptr<SettingsRepository> repository) : repository_(std::move(repository)) {}
  Result<Settings> operator()() const { return repository_->getSettings(); }

 private:
  std::shared_ptr<SettingsRepository> repository_;
};

class SaveSettingsUseCase {
 public:
  explicit SaveSettingsUseCase(std::shared_ptr<SettingsRepository> repository) : repository_(std::move(repository)) {}
  VoidResult operator()(const Settings& settings) const { return repository_->saveSettings(settings); }

 private:
  std::shared_ptr<SettingsRepository> repository_;
};

}  // namespace tenvora
