#pragma once
#include "features/details/presentation/details/DetailsDeps.h"

namespace tenvora {

class AppProviders;

// The details page's holders and neighbours as the application provides them: the one PropertyBloc, a new
// PropertyLogBloc per log page, amounts through CurrencyDisplayService, the base currency of the settings.
// Ads are not in this build: the interstitial after a create completes at once.
DetailsDeps detailsDeps(AppProviders& providers);

}  // namespace tenvora
