/*
 * Registers the UiAssets resources on the first call only.
 */
#include "core/ui/resources/UiResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace, hence this global function.
static void initUiAssets() { Q_INIT_RESOURCE(UiAssets); }

namespace tenvora {

void ensureUiResources() {
  static const bool done = (initUiAssets(), true);
  (void)done;
}

}  // namespace tenvora
