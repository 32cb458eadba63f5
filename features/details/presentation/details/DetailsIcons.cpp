/*
 * Registers the icon resources a single time, when an icon is first asked for.
 */
#include "features/details/presentation/details/DetailsIcons.h"

// Stands outside the namespaces because Q_INIT_RESOURCE cannot be used inside one.
static void initDetailsIconResources() { Q_INIT_RESOURCE(DetailsIcons); }

namespace tenvora::detailsIcons {

void initDetailsIcons() {
  static const bool done = [] {
    initDetailsIconResources();
    return true;
  }();
  (void)done;
}

}  // namespace tenvora::detailsIcons
