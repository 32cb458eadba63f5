#pragma once
#include <map>
#include <optional>
#include <string>

#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// The key-value preferences (settings, tour flags, cached ads). Values are JSON so a text stays a
// text and a flag a flag. Not for secrets: those go to the secure store.
class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual std::optional<Json> value(const std::string& key) const = 0;
  virtual VoidResult setValue(const std::string& key, Json value) = 0;
  virtual VoidResult remove(const std::string& key) = 0;

  bool contains(const std::string& key) const { return value(key).has_value(); }
  // None when missing or not of that kind.
  std::optional<std::string> getString(const std::string& key) const;
  std::optional<bool> getBool(const std::string& key) const;
  VoidResult setString(const std::string& key, std::string v) { return setValue(key, Json(std::move(v))); }
  VoidResult setBool(const std::string& key, bool v) { return setValue(key, Json(v)); }
};

// Preferences that live only as long as the object: tests and a store that could not be opened.
class InMemoryPreferences : public Preferences {
 public:
  std::optional<Json> value(const std::string& key) const override;
  VoidResult setValue(const std::string& key, Json value) override;
  VoidResult remove(const std::string& key) override;

 private:
  std::map<std::string, Json> values_;
};

}  // namespace tenvora
