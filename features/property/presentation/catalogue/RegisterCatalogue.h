#pragma once
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"

namespace tenvora {

class PageRegistry;

// Puts the catalogue on tab 1, fills the shell's add action (chooser, trail, type colours) and lets the
// navigation service reset the trail and switch the unresolved-expenses mode.
void registerCataloguePages(PageRegistry& pages, CatalogueDeps deps);

}  // namespace tenvora
