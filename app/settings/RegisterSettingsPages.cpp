/*
 * Registers the support pages, the profile form, the settings page and the settings drawer, and
 * builds what they depend on. The settings tab, the drawer and the full page share one dependency
 * builder, which runs anew for each widget. Navigation goes through appNavigator(), looked up at
 * each call, so pages can be registered before a navigator exists. The providers are captured by
 * pointer and must outlive the registered pages.
 */
#include "app/settings/RegisterSettingsPages.h"

#include "app/accounts/AccountPages.h"
#include "app/guards/SupportContacts.h"
#include "app/providers/AppProviders.h"
#include "core/data/models/Agreement.h"
#include "core/data/models/Payment.h"
#include "core/data/models/PropertyLog.h"
#include "core/data/repository/DataRepository.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/navigation/PageRegistry.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/pages/AccountSheets.h"
#include "features/profile/presentation/UserBloc.h"
#include "features/profile/presentation/pages/EditProfilePage.h"
#include "features/profile/presentation/pages/PersonalInfoSheet.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/pages/SettingsDrawer.h"
#include "features/settings/presentation/pages/SettingsPage.h"
#include "features/support/presentation/AboutAppView.h"
#include "features/support/presentation/RegisterSupportPages.h"

namespace tenvora {
namespace {

// Asks for a single row, since one is enough to answer and the whole table need not be loaded. A
// failed read counts as no rows.
template <class T>
bool holdsAny(DataRepository& repository) {
  RecordQuery one;
  one.limit = 1;
  const auto rows = repository.get<T>(one);
  return rows.ok() && !rows.value().empty();
}

// Stops at the first kind of record found: with one agreement stored, payments and property logs
// are not queried. A repository that cannot be opened gives false.
bool localStoreHoldsAmounts() {
  const auto repository = DataRepository::instance();
  if (!repository.ok()) return false;
  DataRepository& r = *repository.value();
  return holdsAny<Agreement>(r) || holdsAny<Payment>(r) || holdsAny<PropertyLog>(r);
}

}  // namespace

// The navigation callbacks do nothing without a navigator, and canPop then answers false. The
// clock is set only when one is registered at the time of this call.
SupportPageDeps supportDeps(ServiceRegistry& registry) {
  SupportPageDeps d;
  d.push = [](const std::string& path) {
    if (Navigator* nav = appNavigator()) nav->push(path);
  };
  d.canPop = [] { return appNavigator() && appNavigator()->canPop(); };
  d.pop = [] {
    if (Navigator* nav = appNavigator()) nav->pop();
  };
  if (registry.isRegistered<Clock>()) d.clock = registry.get<Clock>();
  d.websiteUrl = makerWebsiteAddress();
  return d;
}

// The form receives the registry's address inside newUserBloc, so the registry must live as long
// as the form can ask for a holder.
ProfileFormDeps profileDeps(AppProviders& p) {
  ProfileFormDeps d;
  ServiceRegistry* registry = &p.registry();
  // A fresh holder for every form: the registry makes one per lookup.
  d.newUserBloc = [registry] { return registry->get<UserBloc>(); };
  d.auth = p.lazy<AuthBloc>();
  d.settings = p.lazy<SettingsBloc>();
  d.countries = registry->get<CountryCurrencyService>();
  // The function itself is passed, not its result, so the store is queried when the form asks and
  // sees amounts recorded since the form was built.
  d.hasRecordedAmounts = localStoreHoldsAmounts;
  return d;
}

void registerSettingsPages(PageRegistry& pages, AppProviders& providers) {
  AppProviders* p = &providers;
  // Built once and copied into the lambdas below, which therefore do not depend on this local
  // variable. A clock registered later is not picked up.
  const SupportPageDeps support = supportDeps(providers.registry());
  registerSupportPages(pages, support);
  if (!pages.page("/edit-profile")) {
    pages.registerPage("/edit-profile", [p, support](RouteArgs&) {
      return new EditProfilePage(profileDeps(*p), support.pop, true);
    });
  }
  // Captures p and support by value because it outlives this function: the registry keeps copies
  // of it in the page, tab and drawer builders.
  auto deps = [p, support] {
    SettingsPageDeps d;
    d.settings = p->lazy<SettingsBloc>();
    d.auth = p->lazy<AuthBloc>();
    d.session = p->userSession();
    d.countries = p->registry().get<CountryCurrencyService>();
    // The callback on the next line holds on to the store, so the store stays usable for as long
    // as a page keeps these dependencies.
    auto store = p->registry().get<AuthLocalDataSource>();
    d.saveLastLoggedInUserId = [store](std::string id) { return store->saveLastLoggedInUserId(std::move(id)); };
    d.openChangeEmail = [p](QWidget* host) { openChangeEmailSheet(appAuthPageContext(*p), host); };
    d.openChangePassword = [p](QWidget* host) { openChangePasswordSheet(appAuthPageContext(*p), host); };
    d.push = [](const std::string& path) {
      if (Navigator* nav = appNavigator()) nav->push(path);
    };
    d.hasRecordedAmounts = localStoreHoldsAmounts;
    // The profile dependencies are made when the sheet opens, not when the settings page is built.
    d.openPersonalInfo = [p](QWidget* host) { showPersonalInfoSheet(host, profileDeps(*p)); };
    d.openAbout = [support](QWidget* host) { showAboutAppDialog(host, support); };
    return d;
  };
  // A page or seam a test plugged in beforehand stays in place.
  if (!pages.homeTab(HomeTab::settings))
    pages.registerHomeTab(HomeTab::settings, [deps](const HomeTabArgs&) { return new SettingsPage(deps(), false); });
  if (!pages.hasDrawer()) pages.registerDrawer([deps] { return new SettingsDrawer(deps()); });
  if (!pages.page("/setting"))
    pages.registerPage("/setting", [deps](RouteArgs&) { return new SettingsPage(deps(), true); });
}

}  // namespace tenvora
