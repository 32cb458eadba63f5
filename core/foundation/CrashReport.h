#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/DateTime.h"
#include "core/foundation/Json.h"

namespace tenvora {

enum class CrashBreadcrumbLevel { debug, info };

struct CrashBreadcrumb {
  std::string message;
  std::optional<std::string> category;
  std::optional<Json> data;  // an object when present
  CrashBreadcrumbLevel level = CrashBreadcrumbLevel::info;
  DateTime timestamp;
};

struct CrashException {
  std::string type;
  std::optional<std::string> value;
  std::string stackTrace;
};

struct CrashRequest {
  std::string url;
  std::string method;
  std::map<std::string, std::string> headers;
};

// What the crash-report client sends: a message event or an exception event.
struct CrashEvent {
  std::string eventId;
  std::optional<std::string> message;          // formatted message text
  std::vector<CrashException> exceptions;      // first is the captured one
  std::optional<std::string> throwable;        // text form of an uncaught throwable
  std::optional<CrashRequest> request;
  std::vector<CrashBreadcrumb> breadcrumbs;
  std::string environment;
  DateTime timestamp;
};

using CrashHint = std::map<std::string, std::string>;

// The crash-report client as the application uses it.
class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void addBreadcrumb(CrashBreadcrumb breadcrumb) = 0;
  virtual void captureMessage(std::string message) = 0;
  virtual void captureException(CrashException exception, CrashHint hint) = 0;
};

// The reporter appLog and the state-holder observer report to; none installed means nothing is reported.
void setCrashReporter(std::shared_ptr<CrashReporter> reporter);
std::shared_ptr<CrashReporter> crashReporter();

}  // namespace tenvora
