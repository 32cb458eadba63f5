/*
 * Sends each log line to stderr, when the environment asks for it, and to the crash reporter, when
 * one is set. The reporter sits in a slot guarded by a mutex, and lines from worker threads are
 * queued to the application's thread.
 */
#include "core/foundation/AppLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "core/foundation/Clock.h"
#include "core/foundation/CrashReport.h"

namespace tenvora {
namespace {
// A function-local static is built on first use, so logging works even while other globals are
// still being set up.
std::mutex& reporterMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<CrashReporter>& reporterSlot() {
  static std::shared_ptr<CrashReporter> r;
  return r;
}
bool mirrorToStderr() {
  // "1" (any value but empty or "0") turns it on.
  static const bool on = [] {
    const char* value = std::getenv("TENVORA_LOG_STDERR");
    return value && *value && std::string_view(value) != "0";
  }();
  return on;
}
const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  return "info";
}

// Debug and info lines become breadcrumbs; warnings and errors are captured as reports of their
// own.
void reportLine(CrashReporter& reporter, std::string_view message, LogLevel level) {
  switch (level) {
    case LogLevel::debug:
    case LogLevel::info:
      reporter.addBreadcrumb(CrashBreadcrumb{std::string(message), std::nullopt, std::nullopt,
                                         level == LogLevel::debug ? CrashBreadcrumbLevel::debug : CrashBreadcrumbLevel::info,
                                         systemClock()->now()});
      break;
    case LogLevel::warning:
      reporter.captureMessage(std::string(message));
      break;
    case LogLevel::error:
      reporter.captureException(CrashException{"AppLog", std::string(message), {}},
                                 CrashHint{{"log_message", std::string(message)}});
      break;
  }
}

}  // namespace

void setCrashReporter(std::shared_ptr<CrashReporter> reporter) {
  std::lock_guard lock(reporterMutex());
  reporterSlot() = std::move(reporter);
}

// Returns a shared copy, so a reporter replaced meanwhile stays alive until the caller is done
// with it.
std::shared_ptr<CrashReporter> crashReporter() {
  std::lock_guard lock(reporterMutex());
  return reporterSlot();
}

void mirrorLog(std::string_view message, LogLevel level) {
  // The length is passed along because a `string_view` need not end in a null character.
  if (mirrorToStderr()) std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(message.size()), message.data());
}

void appLog(std::string_view message, LogLevel level) {
  mirrorLog(message, level);
  auto reporter = crashReporter();
  if (!reporter) return;
  // The reporter lives on the UI thread: a worker's line reaches it there.
  auto* app = QCoreApplication::instance();
  // The queued call owns a copy of the text, since the caller's view may be gone when it runs.
  // Without an application object the line is reported directly.
  if (app && QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(
        app, [reporter, text = std::string(message), level] { reportLine(*reporter, text, level); },
        Qt::QueuedConnection);
    return;
  }
  reportLine(*reporter, message, level);
}

// Prints whatever the environment variable says, and skips the reporter.
void consoleLine(std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); }

}  // namespace tenvora
