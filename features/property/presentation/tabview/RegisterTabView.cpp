/*
 * Registers the builder of the "/tabview" page, falling back to the system clock. The date and the
 * banner slot are read when a page is built, so the registry, captured by pointer, must still be
 * alive then.
 */
#include "features/property/presentation/tabview/RegisterTabView.h"

#include "core/foundation/Clock.h"
#include "core/ui/navigation/PageRegistry.h"

namespace tenvora {

void registerPropertyTabView(PageRegistry& pages, TabViewRegistration registration) {
  if (!registration.clock) registration.clock = systemClock();
  PageRegistry* registry = &pages;
  pages.registerPage("/tabview", [registration, registry](RouteArgs& args) -> QWidget* {
    PropertyTabViewDeps deps{.asset = registration.asset, .pages = registration.pages, .banner = {}};
    if (const auto& banner = registry->shell().bannerSlot) deps.banner = banner;
    return new PropertyTabView(TabViewArgs::from(args.extra(), registration.clock->now()), std::move(deps));
  });
}

}  // namespace tenvora
