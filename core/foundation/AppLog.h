#pragma once
#include <string_view>

namespace tenvora {

enum class LogLevel { debug, info, warning, error };

// The application log: debug/info become crash-report breadcrumbs, warning a captured message,
// error a captured exception with the message as hint. Never pass a secret.
void appLog(std::string_view message, LogLevel level = LogLevel::info);
// The stderr mirror alone (TENVORA_LOG_STDERR), for a caller that records its own breadcrumb.
void mirrorLog(std::string_view message, LogLevel level = LogLevel::info);

// Console line for the few places that must print (the event bus). Goes to stderr.
void consoleLine(std::string_view line);

}  // namespace tenvora
