/*
 * Turns the result of a version check into what the application does next, at two moments. At
 * start, checkVersionAtStart awaits the check itself and answers blocked or not; after a sign-in,
 * updatePromptFor gets a finished result and builds the dialog's contents or nothing. The download
 * address travels through both as it came, and openDownloadUrl tests it just before opening.
 */
#include "features/version/domain/VersionGate.h"

#include <QDesktopServices>
#include <QUrl>

#include <exception>

#include "core/foundation/AppLog.h"
#include "core/foundation/CrashReport.h"
#include "core/foundation/TypeName.h"

namespace tenvora {

QCoro::Task<VersionGateOutcome> checkVersionAtStart(
    std::function<std::shared_ptr<CheckAppVersionUseCase>()> useCase) {
  try {
    // Held here so that the use case stays alive while the coroutine is suspended.
    const auto check = useCase();
    const auto result = co_await (*check)();
    if (!result.ok()) {
      consoleLine("⚠️ CRITICAL: Version check failed on startup: " + result.failure().message);
      co_return VersionGateOutcome{};
    }
    if (result.value().status == AppVersionStatus::killSwitch) {
      // The fallback text is used only when the message is absent; an empty message is kept.
      co_return VersionGateOutcome{true, result.value().message.value_or("This app version is disabled."),
                                   result.value().downloadUrl};
    }
  } catch (const std::exception& e) {
    consoleLine(std::string("⚠️ Version check failed with exception: ") + e.what());
    if (auto reporter = crashReporter()) reporter->captureException({demangledName(typeid(e)), e.what(), {}}, {});
  }
  // Reached for every status but the kill switch and after a caught exception; the default outcome
  // is not blocked.
  co_return VersionGateOutcome{};
}

std::string UpdatePrompt::dialogText() const {
  if (!currentVersion || !latestVersion) return message;
  return message + "\n\nYour version: " + *currentVersion + "\nLatest version: " + *latestVersion;
}

std::optional<UpdatePrompt> updatePromptFor(const Result<VersionCheckResult>& check) {
  if (!check.ok()) {
    consoleLine("In-app version check failed: " + check.failure().message);
    return std::nullopt;
  }
  const VersionCheckResult& r = check.value();
  consoleLine("✅ 4. Logic complete. Result status is: " + enumTextForm(r.status));
  bool forced = false;
  if (r.status == AppVersionStatus::optionalUpdate) {
    consoleLine("▶️ 5. Preparing to show OPTIONAL update dialog...");
  } else if (r.status == AppVersionStatus::forceUpdate) {
    consoleLine("▶️ 5. Preparing to show FORCED update dialog...");
    forced = true;
  } else {
    return std::nullopt;
  }
  // Positional: the order must match the fields of UpdatePrompt, and swapping the two versions
  // would still compile.
  return UpdatePrompt{forced ? "Update Required" : "Update Available",
                      r.message.value_or("A new version is available."),
                      r.currentVersion,
                      r.latestVersion,
                      r.downloadUrl,
                      forced};
}

bool isOpenableDownloadUrl(const std::optional<std::string>& url) {
  if (!url || url->empty()) return false;
  // Strict parsing rejects malformed text instead of repairing it; QUrl lowers the scheme, so
  // upper-case HTTPS passes too.
  const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
  return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty();
}

bool openDownloadUrl(const std::optional<std::string>& url) {
  if (!isOpenableDownloadUrl(url)) return false;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(*url), QUrl::StrictMode));
}

}  // namespace tenvora
