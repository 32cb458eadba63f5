#pragma once
#include <functional>
#include <memory>

#include "features/details/presentation/details/DetailsDeps.h"
#include "features/details/presentation/tabview/PropertyTabView.h"

namespace tenvora {

class Clock;
class PageRegistry;

struct TabViewRegistration {
  DetailsDeps details;
  TabPageBuilders pages;
  std::shared_ptr<Clock> clock;  // "now" of the default contract
};

// Puts the per-unit tab view on "/tabview" (its asset page the details page) and the details page alone on
// "/property-details". The banner comes from the shell's banner seam when set.
void registerPropertyTabView(PageRegistry& pages, TabViewRegistration registration);

}  // namespace tenvora
