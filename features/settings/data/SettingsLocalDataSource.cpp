/*
 * Keeps the settings as JSON text under one preference key. Reading falls back to defaults and
 * drops a value it cannot decode, so callers need no error path; writing passes the store's result
 * on.
 */
#include "features/settings/data/SettingsLocalDataSource.h"

#include "core/foundation/AppLog.h"

namespace tenvora {

SettingsLocalDataSourceImpl::SettingsLocalDataSourceImpl(std::shared_ptr<Preferences> preferences)
    : preferences_(std::move(preferences)) {}

SettingsModel SettingsLocalDataSourceImpl::read() {
  const auto stored = preferences_->value(kSettingsPreferenceKey);
  if (!stored) return {};
  std::string error;
  if (!stored->is_string()) {
    error = "stored value is not a JSON text";
  } else {
    // Parsing with exceptions off gives a discarded value for bad text, which the next check turns
    // into an error.
    const Json json = Json::parse(stored->get<std::string>(), nullptr, false);
    if (json.is_discarded()) {
      error = "not valid JSON";
    } else if (auto model = SettingsModel::fromJson(json); model.ok()) {
      return std::move(model).value();
    } else {
      error = model.failure().message;
    }
  }
  consoleLine("Error decoding settings: " + error + ". Returning defaults.");
  // A failed removal is only logged; the caller gets the defaults either way.
  if (auto removed = preferences_->remove(kSettingsPreferenceKey); !removed.ok()) {
    appLog("Unreadable settings could not be removed: " + removed.failure().message, LogLevel::warning);
  }
  return {};
}

VoidResult SettingsLocalDataSourceImpl::write(const SettingsModel& model) {
  return preferences_->setString(kSettingsPreferenceKey, model.toJson().dump());
}

}  // namespace tenvora
