/*
 * Registers two routes whose builders make a new page at each call. Missing clocks are filled in
 * first, because the builders keep copies of the dependencies taken after that point.
 */
#include "features/details/presentation/tabview/RegisterTabView.h"

#include "core/foundation/Clock.h"
#include "core/ui/navigation/PageRegistry.h"
#include "features/details/presentation/details/PropertyDetailsPage.h"

namespace tenvora {

void registerPropertyTabView(PageRegistry& pages, TabViewRegistration registration) {
  if (!registration.clock) registration.clock = systemClock();
  // The details page shares the registration's clock unless it brought its own.
  if (!registration.details.env.clock) registration.details.env.clock = registration.clock;
  // The builder keeps this pointer and reads the banner slot when a page is built, so a slot set
  // after registration still counts. The registry must outlive its builders.
  PageRegistry* registry = &pages;
  const DetailsDeps details = registration.details;
  AssetPageBuilder asset = [details](const AssetPageInputs& in, TabPageHolders&) -> QWidget* {
    return new PropertyDetailsPage({.propertyId = in.propertyId,
                                    .propertyType = in.propertyType,
                                    .parentId = in.parentId.empty() ? std::nullopt : std::optional(in.parentId),
                                    .onRequestTab = in.onRequestTab},
                                   details);
  };
  pages.registerPage("/tabview", [registration, registry, asset](RouteArgs& args) -> QWidget* {
    PropertyTabViewDeps deps{.asset = asset, .pages = registration.pages, .banner = {}};
    if (const auto& banner = registry->shell().bannerSlot) deps.banner = banner;
    return new PropertyTabView(TabViewArgs::from(args.extra(), registration.clock->now()), std::move(deps));
  });
  // Both arguments are read before failure() is checked, and a failure yields null instead of a
  // page.
  pages.registerPage("/property-details", [details](RouteArgs& args) -> QWidget* {
    const auto id = args.required<std::string>("propertyId");
    const auto type = args.required<PropertyType>("propertyType");
    if (args.failure()) return nullptr;
    return new PropertyDetailsPage({.propertyId = id, .propertyType = type}, details);
  });
}

}  // namespace tenvora
