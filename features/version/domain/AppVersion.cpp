/*
 * Decodes a JSON row into an AppVersion through a reader that remembers the first problem and
 * carries on. Each key is read by one call that writes its target only if the type fits, and
 * fromJson checks the error once at the end, so a partly filled value is never returned as a
 * success.
 */
#include "features/version/domain/AppVersion.h"

#include "core/data/models/RowFields.h"

namespace tenvora {
namespace {

struct RowReader {
  // Only a reference, so the row must outlive the reader.
  const Json& row;
  std::string error;

  const Json* field(const char* key, bool required) {
    const Json* v = rowField(row, key);
    // An absent optional key is no error: the caller gets null and leaves the field at its
    // default.
    if (!v && required && error.empty()) error = std::string("missing \"") + key + "\"";
    return v;
  }
  void text(const char* key, std::string& out) {
    if (const Json* v = field(key, true)) {
      if (v->is_string()) out = v->get<std::string>();
      else fail(key, "a text");
    }
  }
  void optionalText(const char* key, std::optional<std::string>& out) {
    if (const Json* v = field(key, false)) {
      if (v->is_string()) out = v->get<std::string>();
      else fail(key, "a text");
    }
  }
  void wholeNumber(const char* key, std::int64_t& out) {
    if (const Json* v = field(key, true)) {
      // A number written as 12.0 is held as floating point and is refused here.
      if (v->is_number_integer()) out = v->get<std::int64_t>();
      else fail(key, "a whole number");
    }
  }
  void flag(const char* key, bool& out) {
    if (const Json* v = field(key, false)) {
      if (v->is_boolean()) out = v->get<bool>();
      else fail(key, "a bool");
    }
  }
  void fail(const char* key, const char* kind) {
    // Only the first problem is kept, so later ones do not replace it in the message.
    if (error.empty()) error = std::string("\"") + key + "\" is not " + kind;
  }
};

}  // namespace

Result<AppVersion> AppVersionModel::fromJson(const Json& row) {
  if (!row.is_object()) return Failure::server("app version row is not an object");
  AppVersion v;
  RowReader r{row, {}};
  r.text("platform", v.platform);
  r.wholeNumber("version_code", v.versionCode);
  r.text("version_name", v.versionName);
  r.wholeNumber("min_supported_version_code", v.minSupportedVersionCode);
  r.flag("is_force_update", v.isForceUpdate);
  r.flag("is_kill_switch_active", v.isKillSwitchActive);
  r.optionalText("update_message", v.updateMessage);
  r.optionalText("download_url", v.downloadUrl);
  if (!r.error.empty()) return Failure::server("Invalid app version row: " + r.error);
  return v;
}

}  // namespace tenvora
