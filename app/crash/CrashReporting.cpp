/*
 * Cleans crash events before they are sent. The configuration step installs the filter as the
 * before-send hook; the filter removes secret headers, throws away events that match known layout
 * noise, and masks token values in the texts that remain.
 */
#include "app/crash/CrashReporting.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace tenvora {
namespace {
// Tested in this order, as plain case-sensitive substrings.
constexpr std::array<std::string_view, 5> kNoiseTexts{
    "BoxConstraints forces an infinite width",
    "A RenderFlex overflowed",
    "Cannot hit test a render box with no size",
    "mouse_tracker.cpp",
    "!_debugDuringDeviceUpdate",
};
// Must be lower case, since header names are lowered before the comparison.
constexpr std::array<std::string_view, 3> kSecretHeaders{"authorization", "apikey", "cookie"};
constexpr std::array<std::string_view, 2> kTokenNames{"access_token", "refresh_token"};

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The text the noise check looks at: the first exception's value, else the throwable, else the
// message. Later exceptions are not consulted.
std::string eventText(const CrashEvent& event) {
  if (!event.exceptions.empty() && event.exceptions.front().value) return *event.exceptions.front().value;
  if (event.throwable) return *event.throwable;
  if (event.message) return *event.message;
  return {};
}
}  // namespace

void configureCrashReporting(CrashOptions& options, const QString& dsn) {
  options.dsn = dsn;
  options.tracesSampleRate = 1.0;
  options.environment = QStringLiteral("production");
  options.beforeSend = filterCrashEvent;
}

// Turns "access_token=abc&x=1" into "access_token=[Filtered]&x=1". The names are matched
// case-sensitively.
std::string scrubTokens(std::string text) {
  for (std::string_view name : kTokenNames) {
    size_t pos = 0;
    while ((pos = text.find(name, pos)) != std::string::npos) {
      size_t valueStart = pos + name.size();
      // Skip separators such as =, ":", quotes and blanks between the name and its value.
      while (valueStart < text.size() && std::string_view("=:\" '").find(text[valueStart]) != std::string_view::npos)
        ++valueStart;
      // No separator follows, as in "access_tokens", so this is not a name with a value and the
      // text stays.
      if (valueStart == pos + name.size()) { pos = valueStart; continue; }
      size_t valueEnd = valueStart;
      while (valueEnd < text.size() && std::string_view("&#\"' ,;\n}").find(text[valueEnd]) == std::string_view::npos)
        ++valueEnd;
      text.replace(valueStart, valueEnd - valueStart, "[Filtered]");
      // 10 is the length of "[Filtered]"; change both together. The search goes on behind the
      // replacement.
      pos = valueStart + 10;
    }
  }
  return text;
}

std::optional<CrashEvent> filterCrashEvent(CrashEvent event, const CrashHint&) {
  if (event.request) {
    auto& headers = event.request->headers;
    for (auto it = headers.begin(); it != headers.end();) {
      const auto name = lower(it->first);
      // erase returns the next entry, so the iterator moves on by itself only when the header is
      // kept.
      if (std::find(kSecretHeaders.begin(), kSecretHeaders.end(), name) != kSecretHeaders.end()) it = headers.erase(it);
      else ++it;
    }
    event.request->url = scrubTokens(event.request->url);
  }
  const std::string text = eventText(event);
  // Returning nullopt drops the whole event, so this comes before the work of masking its texts.
  for (std::string_view noise : kNoiseTexts)
    if (text.find(noise) != std::string::npos) return std::nullopt;
  if (event.message) event.message = scrubTokens(*event.message);
  if (event.throwable) event.throwable = scrubTokens(*event.throwable);
  for (auto& e : event.exceptions)
    if (e.value) e.value = scrubTokens(*e.value);
  for (auto& b : event.breadcrumbs) b.message = scrubTokens(b.message);
  return event;
}

}  // namespace tenvora
