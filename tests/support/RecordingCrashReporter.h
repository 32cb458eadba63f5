/*
 * Collects crash reports in memory and lets a test search them as text. While a LogLines lives,
 * its recorder is installed as the process's crash reporter, and what arrives there is what the
 * counts read.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/CrashReport.h"

namespace tenvora::test {

// Keeps every call, for assertions.
class RecordingCrashReporter final : public CrashReporter {
 public:
  struct Captured {
    CrashException exception;
    CrashHint hint;
  };
  void addBreadcrumb(CrashBreadcrumb b) override { breadcrumbs.push_back(std::move(b)); }
  void captureMessage(std::string m) override { messages.push_back(std::move(m)); }
  void captureException(CrashException e, CrashHint h) override { exceptions.push_back({std::move(e), std::move(h)}); }

  std::vector<CrashBreadcrumb> breadcrumbs;
  std::vector<std::string> messages;
  std::vector<Captured> exceptions;
};

// Records what the log says while it lives, for assertions on it.
class LogLines {
 public:
  LogLines() : reporter_(std::make_shared<RecordingCrashReporter>()) { setCrashReporter(reporter_); }
  // Installs null, not the reporter that was set before, so two of these should not overlap.
  ~LogLines() { setCrashReporter(nullptr); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  // The breadcrumbs, messages and exception values that hold `part`.
  int count(const std::string& part) const {
    // Each entry adds at most one, however often it holds the text: "retry, retry" counts once for
    // "retry". Exceptions without a value are passed over. An empty text matches each entry that
    // has a value.
    int n = 0;
    for (const auto& b : reporter_->breadcrumbs) n += b.message.find(part) != std::string::npos;
    for (const auto& m : reporter_->messages) n += m.find(part) != std::string::npos;
    for (const auto& e : reporter_->exceptions)
      n += e.exception.value && e.exception.value->find(part) != std::string::npos;
    return n;
  }
  bool contains(const std::string& part) const { return count(part) > 0; }

 private:
  std::shared_ptr<RecordingCrashReporter> reporter_;
};

}  // namespace tenvora::test
