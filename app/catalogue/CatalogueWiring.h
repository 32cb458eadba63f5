#pragma once
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"

namespace tenvora {

class AppProviders;

// The catalogue's holders and neighbours as the application provides them. A `CatalogueTimings` in the
// registry (tests) replaces the default waits.
CatalogueDeps catalogueDeps(AppProviders& providers);

}  // namespace tenvora
