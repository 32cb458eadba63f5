/*
 * Connects the features' pages to the page registry at start-up. Each feature gets a bundle of
 * dependencies built from the providers, and its own register function adds the pages. Where
 * features must work on the same state or call each other, the bundle is completed here first: the
 * trail and filter holders, the team-access hooks, the interstitial and the drawer. Much of what
 * is handed over is a callback that runs later, when a page is built or used.
 */
#include "app/router/RegisterPages.h"

#include "app/accounts/AccountPages.h"
#include "app/ads/AdsPages.h"
#include "app/catalogue/CatalogueCounts.h"
#include "app/catalogue/CatalogueWiring.h"
#include "app/home/DashboardWiring.h"
#include "app/lease/LeasePages.h"
#include "app/lease/LedgerPagesWiring.h"
#include "app/providers/AppProviders.h"
#include "app/reminders/ReminderModule.h"
#include "app/router/TeamAccessNeighbours.h"
#include "app/settings/RegisterSettingsPages.h"
#include "app/tabview/DetailsWiring.h"
#include "app/tabview/TabViewPages.h"
#include "app/tax/TaxSheetWiring.h"
#include "core/foundation/Clock.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/navigation/PageRegistry.h"
#include "features/ads/presentation/ShowInterstitial.h"
#include "features/auth/domain/UserSession.h"
#include "features/finance/presentation/dashboard/RegisterDashboard.h"
#include "features/finance/presentation/tax/ShowTaxCalculationSheet.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/RegisterCatalogue.h"
#include "features/details/presentation/tabview/RegisterTabView.h"
#include "features/reminders/presentation/page/RegisterReminderPages.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/sync/presentation/SyncBloc.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "features/team/presentation/TeamMembersBloc.h"
#include "features/team/presentation/pages/RegisterTeamPages.h"

namespace tenvora {

// One line per feature, in any order: `registerXPages(pages, {providers.lazy<XBloc>(), ...});`
// Builders take their holders through the getters they capture, never from the service registry.
void registerPages(PageRegistry& pages, AppProviders& providers) {
  registerAccountPages(pages, providers);
  // Passes a builder instead of finished dependencies, so ledgerPageDeps runs when the ledger
  // pages ask for them. It captures providers by reference, so providers must outlive the
  // registered pages.
  registerLedgerPages(pages, [&providers] { return ledgerPageDeps(providers); });
  // The tax sheet is no page: its openers (reminders, period export) read the settings through this.
  installTaxSettingsReader(
      taxSettingsReaderOf(providers.lazy<SettingsBloc>(), providers.registry().get<CountryCurrencyService>()));
  registerLeaseScreens(pages, providers);
  registerSettingsPages(pages, providers);
  registerAdsPages(pages, providers.registry());
  // One trail and one filter state for the catalogue and the details page's ancestor chips.
  const auto crumbs = providers.registry().isRegistered<BreadcrumbHolder>() ? providers.get<BreadcrumbHolder>() : nullptr;
  // As with the trail above, a holder that is not registered gives null, and the null is passed on
  // to the catalogue, the details page and the reminders alike.
  const auto filters =
      providers.registry().isRegistered<CatalogueFilterHolder>() ? providers.get<CatalogueFilterHolder>() : nullptr;
  // Starts from the catalogue's own dependencies and then overwrites single fields. Everything
  // must be set before the bundle is moved into the registration below.
  CatalogueDeps catalogue = catalogueDeps(providers);
  catalogue.breadcrumbs = crumbs;
  catalogue.filters = filters;
  // The team's grants: who may see and act on which nodes; the interstitial after a bulk create.
  const CatalogueNeighbours team = teamAccessNeighbours(providers);
  catalogue.neighbours.requestUserAccess = team.requestUserAccess;
  catalogue.neighbours.requestTeamGrants = team.requestTeamGrants;
  catalogue.neighbours.userAccessLoaded = team.userAccessLoaded;
  catalogue.neighbours.onUserAccessSettled = team.onUserAccessSettled;
  // Copied only when set, so that an empty hook would not wipe out one that catalogueDeps
  // supplied.
  if (team.openTeamManagement) catalogue.neighbours.openTeamManagement = team.openTeamManagement;
  catalogue.neighbours.showInterstitial = showInterstitialThen;
  // Captures the registry's address, not a copy, so the drawer is looked up when a page asks for
  // it. It may therefore be registered after this line, but the registry must outlive the page.
  catalogue.neighbours.openDrawer = [registry = &pages](QWidget* page) { registry->openDrawer(page); };
  // The inner call takes over the finished bundle and adds to it, and the outer one works on that
  // result. After this line catalogue has been moved from and must not be read.
  registerCataloguePages(pages, withCatalogueCounts(withUnitCounts(std::move(catalogue), providers), providers));
  DetailsDeps details = detailsDeps(providers);
  // The same two holders as in the catalogue, so a trail or filter changed on one side is seen on
  // the other.
  details.breadcrumbs = crumbs;
  details.filters = filters;
  details.showInterstitial = showInterstitialThen;
  registerPropertyTabView(pages, {.details = details,
                                  .pages = tabViewPageBuilders(providers),
                                  .clock = providers.registry().isRegistered<Clock>() ? providers.registry().get<Clock>() : nullptr});
  // The member, property and sync holders go in as lazy getters, while newTeamAccessBloc asks the
  // service registry on each call.
  registerTeamPages(pages, {.teamMembersBloc = providers.lazy<TeamMembersBloc>(),
                            .newTeamAccessBloc = [&providers] { return providers.registry().get<TeamAccessBloc>(); },
                            .propertyBloc = providers.lazy<PropertyBloc>(),
                            .syncBloc = providers.lazy<SyncBloc>(),
                            .session = providers.userSession()});
  registerDashboardPages(pages, dashboardDepsOf(providers));
  // The trail and filters are shared here too; the drawer opener is added before the bundle is
  // moved away.
  ReminderPageDeps reminders = reminderPageDeps(providers, crumbs, filters);
  reminders.openDrawer = [registry = &pages](QWidget* page) { registry->openDrawer(page); };
  registerReminderPages(pages, std::move(reminders));
}

}  // namespace tenvora
