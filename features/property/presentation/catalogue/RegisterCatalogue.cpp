/*
 * Joins the catalogue to the app's shared registries. It first fills the gaps in the dependencies
 * it was given, then hands callbacks to the navigation service, the home tab and the shell's add
 * action. The lambdas copy the shared pointers, so page, navigation and add action work on one
 * trail and one filter state. The defaults must therefore be set before the first lambda takes its
 * copy.
 */
#include "features/property/presentation/catalogue/RegisterCatalogue.h"

#include "core/ui/navigation/NavigationService.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/navigation/PageRegistry.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/PropertyCreateForm.h"

namespace tenvora {

void registerCataloguePages(PageRegistry& pages, CatalogueDeps deps) {
  if (!deps.breadcrumbs) deps.breadcrumbs = std::make_shared<BreadcrumbHolder>();
  if (!deps.filters) deps.filters = std::make_shared<CatalogueFilterHolder>();
  if (!deps.neighbours.openTeamManagement)
    deps.neighbours.openTeamManagement = [](QWidget*) {
      if (Navigator* nav = appNavigator()) nav->push("/team-management");
    };
  auto filters = deps.filters;
  NavigationService::instance().setCatalogueTarget(
      {.toggleUnresolvedExpenseFilter = [filters](bool on) { (void)filters->toggleUnresolvedExpenseFilter(on); },
       .resetToHome = [crumbs = deps.breadcrumbs] { crumbs->resetToHome(); }});

  // A page or seam a test plugged in beforehand stays in place.
  if (!pages.homeTab(HomeTab::properties))
    pages.registerHomeTab(HomeTab::properties, [deps](const HomeTabArgs&) { return new PropertyCataloguePage(deps); });

  auto& seam = pages.shell().propertyAdd;
  // One of these two hooks being set already leaves the whole seam as it is, so hooks from two
  // sources are not mixed.
  if (seam.trailEnd || seam.chooser) return;
  auto crumbs = deps.breadcrumbs;
  seam.trailEnd = [crumbs]() -> std::optional<PropertyAddSeam::TrailEnd> {
    const auto& trail = crumbs->state().trail;
    // An empty trail has no back() to read, so the caller gets no trail end.
    if (trail.empty()) return std::nullopt;
    return PropertyAddSeam::TrailEnd{trail.back().routePath, trail.back().arguments};
  };
  seam.onTrailChanged = [crumbs](std::function<void()> changed) {
    return crumbs->listen([changed = std::move(changed)](const BreadcrumbState&) { changed(); });
  };
  seam.typeColor = [](PropertyType type) { return propertyTypeColor(type); };
  auto bloc = deps.propertyBloc;
  auto interstitial = deps.neighbours.showInterstitial;
  // The bloc getter is kept and called when a chooser is made, not at registration; without a
  // getter the chooser gets a null bloc.
  seam.chooser = [bloc, interstitial](std::optional<std::string> parentId, PropertyType childType) -> QWidget* {
    return new AddPropertyChooser(std::move(parentId), childType, bloc ? bloc() : nullptr, interstitial);
  };
  seam.onCreationStarted = [bloc](std::function<void(std::optional<std::string>, PropertyType)> started) {
    auto holder = bloc ? bloc() : nullptr;
    // With no bloc to listen to, the caller still gets a Subscription, an empty one.
    if (!holder) return Subscription();
    return holder->listen([started = std::move(started)](const PropertyState& s) {
      if (const auto* c = std::get_if<PropertyCreationStarted>(&s)) started(c->parentId, c->propertyType);
    });
  };

}

}  // namespace tenvora
