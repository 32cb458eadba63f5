#pragma once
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

}  // namespace tenvora::test
