/*
 * Builds the lease screens' icon handles: each getter makes sure the compiled icon resource is
 * registered, then names an entry under "lease/".
 */
#include "features/lease/presentation/icons/LeaseIcons.h"

// Stays outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void initLeaseIconResources() { Q_INIT_RESOURCE(LeaseIcons); }

namespace tenvora {

void ensureLeaseIcons() {
  static const bool done = (initLeaseIconResources(), true);
  (void)done;
}

namespace leaseIcons {
namespace {
UiIcon leaseIcon(const char* name) {
  ensureLeaseIcons();
  return {QStringLiteral("lease/") + QLatin1String(name)};
}
}  // namespace
UiIcon edit() { return leaseIcon("edit"); }
UiIcon pdfFile() { return leaseIcon("pdf_file"); }
UiIcon person() { return leaseIcon("person"); }
UiIcon phone() { return leaseIcon("phone"); }
UiIcon calculate() { return leaseIcon("calculate"); }
UiIcon noEntries() { return leaseIcon("event_none"); }
}  // namespace leaseIcons

}  // namespace tenvora
