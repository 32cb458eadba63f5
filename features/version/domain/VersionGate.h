#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/version/domain/CheckAppVersionUseCase.h"

namespace tenvora {

// What start-up does after the version check: run normally, or show only the blocked view.
struct VersionGateOutcome {
  bool blocked = false;
  std::string message;  // for the blocked view
  std::optional<std::string> downloadUrl;

  bool operator==(const VersionGateOutcome&) const = default;
};

// Runs the check once at start. Only a kill switch blocks; a failure value is written to the
// console, an exception (the use case's lookup included) is written and reported, and start-up goes on.
QCoro::Task<VersionGateOutcome> checkVersionAtStart(std::function<std::shared_ptr<CheckAppVersionUseCase>()> useCase);

// The update dialog offered after a sign-in.
struct UpdatePrompt {
  std::string title;  // "Update Required" when forced, else "Update Available"
  std::string message;
  std::optional<std::string> currentVersion;
  std::optional<std::string> latestVersion;
  std::optional<std::string> downloadUrl;
  bool forced = false;

  bool operator==(const UpdatePrompt&) const = default;
  // The message followed by the two version lines when both versions are known.
  std::string dialogText() const;
};

// The after-sign-in decision: a dialog for an optional or forced update, nothing otherwise
// (a kill switch is acted on only at start). Writes the checker's console lines.
std::optional<UpdatePrompt> updatePromptFor(const Result<VersionCheckResult>& check);

// Only an https address with a host is opened; anything else does nothing.
bool isOpenableDownloadUrl(const std::optional<std::string>& url);
// Opens the address in the browser when it is openable; false when nothing was opened.
bool openDownloadUrl(const std::optional<std::string>& url);

}  // namespace tenvora
