/*
 * Forwards what blocs report to the crash reporter, and does nothing while there is none.
 */
#include "app/crash/AppBlocObserver.h"

#include "core/foundation/Clock.h"
#include "core/foundation/CrashReport.h"

namespace tenvora {

void AppBlocObserver::onTransition(const std::string& blocType, const std::string& event,
                                   const std::string& nextState) {
  // The reporter is looked up at each call, so one installed later is picked up.
  if (auto reporter = crashReporter())
    reporter->addBreadcrumb(CrashBreadcrumb{"State Change: " + blocType, std::string("bloc"),
                                       Json{{"event", event}, {"nextState", nextState}}, CrashBreadcrumbLevel::info,
                                       systemClock()->now()});
}

void AppBlocObserver::onError(const std::string& blocType, const std::string& error, const std::string& stackTrace) {
  // The bloc's name goes in twice, as the exception's first field and as a hint under "bloc".
  if (auto reporter = crashReporter())
    reporter->captureException(CrashException{blocType, error, stackTrace}, CrashHint{{"bloc", blocType}});
}

}  // namespace tenvora
