/*
 * Registers the support resources on first use; later calls do nothing.
 */
#include <QtGlobal>

#include "features/support/presentation/SupportPageDeps.h"

// Kept outside the namespace because Q_INIT_RESOURCE declares a global function and cannot be used
// inside one.
static void initSupportAssets() { Q_INIT_RESOURCE(SupportAssets); }

namespace tenvora {

void ensureSupportAssets() {
  // A local static is initialised once, even with several threads.
  static const bool done = [] {
    initSupportAssets();
    return true;
  }();
  (void)done;
}

}  // namespace tenvora
