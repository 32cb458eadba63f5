/*
 * Reads typed values on top of raw JSON ones, and keeps a map-backed store that needs no file.
 */
#include "core/platform/Preferences.h"

namespace tenvora {

std::optional<std::string> Preferences::getString(const std::string& key) const {
  const auto v = value(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> Preferences::getBool(const std::string& key) const {
  const auto v = value(key);
  // Nothing is converted: a stored 1 or "true" gives none rather than true.
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<Json> InMemoryPreferences::value(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

VoidResult InMemoryPreferences::setValue(const std::string& key, Json value) {
  values_[key] = std::move(value);
  return {};
}

VoidResult InMemoryPreferences::remove(const std::string& key) {
  // Erasing an absent key does nothing, so removal succeeds either way.
  values_.erase(key);
  return {};
}

}  // namespace tenvora
