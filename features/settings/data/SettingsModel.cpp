/*
 * Converts Settings to and from its stored JSON object. The read helpers share one contract: an
 * absent field leaves the output at its default and succeeds, while a wrong kind sets the error
 * and returns false. fromJson chains them and gives back either a complete model or the first
 * error.
 */
#include "features/settings/data/SettingsModel.h"

#include "core/data/models/RowFields.h"

namespace tenvora {
namespace {

bool readText(const Json& json, const char* key, std::string& out, std::string& error) {
  const Json* v = rowField(json, key);
  if (!v) return true;
  if (!v->is_string()) {
    error = std::string("\"") + key + "\" is not a text";
    return false;
  }
  out = v->get<std::string>();
  return true;
}

bool readFlag(const Json& json, const char* key, bool& out, std::string& error) {
  const Json* v = rowField(json, key);
  if (!v) return true;
  if (!v->is_boolean()) {
    error = std::string("\"") + key + "\" is not a bool";
    return false;
  }
  out = v->get<bool>();
  return true;
}

// Read as 64 bits first so the range check sees the full value: 2147483648 is rejected instead of
// being narrowed to a negative int.
bool readWholeNumber(const Json& json, const char* key, int& out, std::string& error) {
  const Json* v = rowField(json, key);
  if (!v) return true;
  // A fraction (15.0 included) is not a whole number.
  if (!v->is_number_integer()) {
    error = std::string("\"") + key + "\" is not an int";
    return false;
  }
  const auto wide = v->get<std::int64_t>();
  if (wide < INT32_MIN || wide > INT32_MAX) {
    error = std::string("\"") + key + "\" is out of range";
    return false;
  }
  out = static_cast<int>(wide);
  return true;
}

}  // namespace

// Keys here must match those in fromJson; a key renamed on one side only would silently read back
// as its default.
Json SettingsModel::toJson() const {
  Json json = Json::object();
  json["themeMode"] = enumTextForm(fields.themeMode);
  json["preferredLanguage"] = fields.preferredLanguage;
  json["notificationsEnabled"] = fields.notificationsEnabled;
  json["refreshInterval"] = fields.refreshInterval;
  json["useEthiopianCalendar"] = fields.useEthiopianCalendar;
  json["selectedCountryCode"] = fields.selectedCountryCode;
  json["selectedCurrencyCode"] = fields.selectedCurrencyCode;
  json["baseCurrencyCode"] = fields.baseCurrencyCode;
  return json;
}

Result<SettingsModel> SettingsModel::fromJson(const Json& json) {
  if (!json.is_object()) return Failure::cache("settings are not a JSON object");
  Settings s;
  // The theme is matched against the text form of each enum value. A value that matches none, or
  // is not a text, keeps the default instead of failing the object.
  if (const auto it = json.find("themeMode"); it != json.end() && it->is_string()) {
    for (const auto mode : enumValues<ThemeMode>()) {
      if (it->get<std::string>() == enumTextForm(mode)) s.themeMode = mode;
    }
  }
  std::string error;
  // The && chain stops at the first bad field, so the error names that one and later fields are
  // not read.
  const bool ok = readText(json, "preferredLanguage", s.preferredLanguage, error) &&
                  readFlag(json, "notificationsEnabled", s.notificationsEnabled, error) &&
                  readWholeNumber(json, "refreshInterval", s.refreshInterval, error) &&
                  readFlag(json, "useEthiopianCalendar", s.useEthiopianCalendar, error) &&
                  readText(json, "selectedCountryCode", s.selectedCountryCode, error) &&
                  readText(json, "selectedCurrencyCode", s.selectedCurrencyCode, error) &&
                  readText(json, "baseCurrencyCode", s.baseCurrencyCode, error);
  if (!ok) return Failure::cache(error);
  return SettingsModel{s};
}

}  // namespace tenvora
