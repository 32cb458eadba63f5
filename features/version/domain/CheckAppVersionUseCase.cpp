/*
 * Compares the running build with the newest published row and decides whether an update is
 * needed. The call operator awaits the repository first and then reads the local build; a failure
 * in either ends the check. decideVersionStatus works from its two arguments alone, and its tests
 * run from strictest to mildest, so the first match wins.
 */
#include "features/version/domain/CheckAppVersionUseCase.h"

#include <QCoreApplication>

#include <charconv>

namespace tenvora {
namespace {

// Text that is not a whole number counts as 0.
std::int64_t parseBuildNumber(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so "12a" would yield 12 without the
  // test on end.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

}  // namespace

Result<RunningBuild> readRunningBuild() {
  const QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) return Failure::server("the application has no version");
  return RunningBuild{version.toStdString(), TENVORA_BUILD_NUMBER};
}

VersionCheckResult decideVersionStatus(const AppVersion& latest, const RunningBuild& running) {
  const std::int64_t build = parseBuildNumber(running.buildNumber);
  const auto update = [&](AppVersionStatus status, const char* fallback) {
    return VersionCheckResult{status, running.version, latest.versionName, latest.updateMessage.value_or(fallback),
                              latest.downloadUrl};
  };
  // Comes before any comparison of builds, so it also stops the newest build.
  if (latest.isKillSwitchActive) {
    return {AppVersionStatus::killSwitch, std::nullopt, std::nullopt,
            latest.updateMessage.value_or("This version of the app is no longer supported."), latest.downloadUrl};
  }
  if (build < latest.minSupportedVersionCode) {
    return update(AppVersionStatus::forceUpdate, "You must update to continue using the app.");
  }
  // With minimum 8 and latest 12, build 7 is forced by the test above, build 10 is forced only if
  // this flag is set, and build 12 is up to date either way.
  if (latest.isForceUpdate && build < latest.versionCode) {
    return update(AppVersionStatus::forceUpdate, "A critical update is available.");
  }
  if (build < latest.versionCode) return update(AppVersionStatus::optionalUpdate, "A new version is available!");
  return {};
}

QCoro::Task<Result<VersionCheckResult>> CheckAppVersionUseCase::operator()() {
  auto latest = co_await repository_->getLatestVersion();
  if (!latest.ok()) {
    const Failure failure = latest.failure();
    co_return failure;
  }
  auto running = readBuild_();
  if (!running.ok()) co_return Failure::server("Could not read local app version: " + running.failure().message);
  co_return decideVersionStatus(latest.value(), running.value());
}

}  // namespace tenvora
