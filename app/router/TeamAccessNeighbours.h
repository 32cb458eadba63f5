#pragma once
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"

namespace tenvora {

class AppProviders;

// The catalogue's team-access hooks over the application's one TeamAccessBloc, and its way to the team page.
CatalogueNeighbours teamAccessNeighbours(AppProviders& providers);

}  // namespace tenvora
