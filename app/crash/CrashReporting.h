#pragma once
#include <optional>
#include <string>

#include "core/platform/CrashReportSender.h"

namespace tenvora {

// Fills the options main starts the crash-report client with.
void configureCrashReporting(CrashOptions& options, const QString& dsn);

// The before-send hook: removes credentials and drops layout-noise errors.
std::optional<CrashEvent> filterCrashEvent(CrashEvent event, const CrashHint& hint);

// Replaces the values of access_token / refresh_token parameters in a text by "[Filtered]".
std::string scrubTokens(std::string text);

}  // namespace tenvora
