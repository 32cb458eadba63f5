/*
 * Registers the compiled-in icon resources on first use, however often the icon functions ask for
 * it.
 */
#include "features/reports/presentation/ReportIcons.h"

// Stays outside the namespace because Q_INIT_RESOURCE declares a function that must resolve at
// global scope.
static void initReportIconResources() { Q_INIT_RESOURCE(ReportIcons); }

namespace tenvora::reportIcons {

void initReportIcons() {
  static const bool done = [] {
    initReportIconResources();
    return true;
  }();
  (void)done;
}

}  // namespace tenvora::reportIcons
