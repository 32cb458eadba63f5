/*
 * Registers the catalogue's built-in resources and the control assets, once per process.
 */
#include "features/property/presentation/catalogue/widgets/CatalogueIcons.h"

#include <QtGlobal>

#include "core/ui/assets/ControlAssets.h"

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stays at global scope.
static void initCatalogueAssets() { Q_INIT_RESOURCE(CatalogueAssets); }

namespace tenvora {

void ensureCatalogueAssets() {
  static const bool done = (initCatalogueAssets(), ensureControlAssets(), true);
  (void)done;
}

}  // namespace tenvora
