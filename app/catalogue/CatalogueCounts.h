#pragma once
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"

namespace tenvora {

class AppProviders;

// The catalogue's header and cards read the per-node counts of the unit-count holder, and a room asks
// for its own.
CatalogueDeps withCatalogueCounts(CatalogueDeps deps, AppProviders& providers);

}  // namespace tenvora
