/*
 * Loads the icon resource through a global-scope helper, as Q_INIT_RESOURCE does not work inside a
 * namespace.
 */
#include "features/lease/presentation/payments/LeaseIcons.h"

static void initLeaseIconResources() { Q_INIT_RESOURCE(LeaseIcons); }

namespace tenvora::leaseIcons {

void initLeaseIcons() {
  static const bool done = [] {
    initLeaseIconResources();
    return true;
  }();
  (void)done;
}

}  // namespace tenvora::leaseIcons
