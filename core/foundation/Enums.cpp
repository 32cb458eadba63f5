/*
 * Maps stored or received text to enum values and enum values back to text. Each reader returns a
 * fallback for missing or unknown text instead of failing, so callers cannot tell a fallback from
 * a real match.
 */
#include "core/foundation/Enums.h"

namespace tenvora {

// The two fallbacks differ: a missing name means landlord, while a name that is present but
// unknown gives assistant.
UserRole readUserRole(std::optional<std::string_view> name) {
  if (!name) return UserRole::landlord;
  if (auto role = enumByNameIgnoreCase<UserRole>(*name)) return *role;
  return UserRole::assistant;
}

LogType readLogType(std::optional<std::string_view> name) {
  if (!name) return LogType::note;
  return enumByNameIgnoreCase<LogType>(*name).value_or(LogType::note);
}

AdType readAdType(std::optional<std::string_view> text) {
  // An empty optional compares unequal to every literal, so missing text falls through to unknown.
  // The match is case-sensitive.
  if (text == "manual_image") return AdType::manualImage;
  if (text == "admob") return AdType::admobSdk;
  if (text == "webview_html") return AdType::webviewHtml;
  return AdType::unknown;
}

AdFormat readAdFormat(std::optional<std::string_view> text) {
  if (text == "banner") return AdFormat::banner;
  if (text == "interstitial") return AdFormat::interstitial;
  return AdFormat::unknown;
}

// Only the exact code "am" selects am; "AM" or no code gives en.
AppLocale readAppLocale(std::optional<std::string_view> code) { return code == "am" ? AppLocale::am : AppLocale::en; }

// Must stay in step with readAdType, which reads these same texts back.
std::string_view adTypeText(AdType type) {
  switch (type) {
    case AdType::manualImage: return "manual_image";
    case AdType::admobSdk: return "admob";
    case AdType::webviewHtml: return "webview_html";
    case AdType::unknown: return "unknown";
  }
  return "unknown";
}

std::string_view syncActionMessage(SyncAction action) {
  switch (action) {
    case SyncAction::none: return "";
    case SyncAction::fetch: return "Fetched successfully";
    case SyncAction::sync: return "Synced successfully";
    case SyncAction::clearQue: return "Queue cleared successfully";
    case SyncAction::rebuildQue: return "Queue rebuilt successfully";
  }
  return "";
}

std::string_view snackBarDefaultText(SnackBarType type) {
  switch (type) {
    case SnackBarType::success: return "Your action was completed successfully.";
    case SnackBarType::failure: return "Please try again or contact support if the issue persists.";
    case SnackBarType::warning: return "Please be cautious and review the details.";
    case SnackBarType::info: return "Here's some information you should know.";
  }
  return "";
}

// The key is the declared value name, so renaming a value changes its key.
std::string_view assetConditionKey(AssetCondition condition) { return enumName(condition); }

}  // namespace tenvora
