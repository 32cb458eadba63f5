/*
 * A function-local static runs both registrations on the first call, and later calls skip them.
 */
#include "core/ui/assets/ControlAssets.h"

#include <QtGlobal>

#include "core/ui/resources/UiResources.h"

// Q_INIT_RESOURCE declares a function, so it has to be used outside a namespace.
static void initControlAssets() { Q_INIT_RESOURCE(ControlAssets); }

namespace tenvora {

void ensureControlAssets() {
  static const bool done = (initControlAssets(), ensureUiResources(), true);
  (void)done;
}

}  // namespace tenvora
