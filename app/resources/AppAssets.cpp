/*
 * Registers the compiled-in pictures once; the static local makes later calls do nothing.
 */
#include "app/resources/AppAssets.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must expand outside any namespace, hence this global function.
static void initAppAssets() { Q_INIT_RESOURCE(AppAssets); }

namespace tenvora {

void ensureAppAssets() {
  static const bool done = (initAppAssets(), true);
  (void)done;
}

}  // namespace tenvora
