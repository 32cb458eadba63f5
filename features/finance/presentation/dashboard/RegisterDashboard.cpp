/*
 * Plugs the dashboard into the page registry and gives the home shell its ways to reload the data
 * behind it. Pages are registered as factories holding a copy of the deps, while the refresh seam
 * gets small closures that ask a provider for its bloc on each call. A provider may return no
 * bloc, and the closures then do nothing or report "not loaded".
 */
#include "features/finance/presentation/dashboard/RegisterDashboard.h"

#include "core/data/repository/DataRepository.h"
#include "core/data/repository/StoreStamp.h"
#include "core/ui/navigation/PageRegistry.h"
#include "features/finance/presentation/dashboard/DashboardPage.h"
#include "features/finance/presentation/summary/TotalSummaryBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/presentation/PropertyBloc.h"

namespace tenvora {

void registerDashboardPages(PageRegistry& pages, DashboardDeps deps) {
  // The drawer button shows only once a side drawer is registered.
  PageRegistry* registry = &pages;
  // Both drawer callbacks must be set before the page factories below, because those copy deps as
  // it stands. They keep a plain pointer, so the registry has to outlive every page.
  if (!deps.openDrawer)
    deps.openDrawer = [registry](QWidget* page) { registry->openDrawer(page); };
  deps.hasDrawer = [registry] { return registry->hasDrawer(); };
  // A page or seam a test plugged in beforehand stays in place.
  if (!pages.homeTab(HomeTab::dashboard))
    pages.registerHomeTab(HomeTab::dashboard, [deps](const HomeTabArgs&) { return new DashboardPage(deps); });
  if (!pages.page("/dashboard"))
    pages.registerPage("/dashboard", [deps](RouteArgs&) { return new DashboardPage(deps); });

  auto& seam = pages.shell().dashboardRefresh;
  auto propertyBloc = deps.propertyBloc;
  // The three property hooks go in as a set; propertiesLoaded alone decides whether they are
  // already taken.
  if (propertyBloc && !seam.propertiesLoaded) {
    seam.propertiesLoaded = [propertyBloc] {
      auto bloc = propertyBloc();
      return bloc && std::holds_alternative<PropertiesLoaded>(bloc->state());
    };
    seam.fetchProperties = [propertyBloc] {
      if (auto bloc = propertyBloc()) bloc->add(FetchProperties{});
    };
    // A failure counts as settled too, so a waiting caller is not left hanging when the fetch goes
    // wrong. Without a bloc the callback is never run.
    seam.onPropertiesSettled = [propertyBloc](std::function<void()> settled) {
      auto bloc = propertyBloc();
      if (!bloc) return Subscription();
      return bloc->listen([settled = std::move(settled)](const PropertyState& s) {
        if (std::holds_alternative<PropertiesLoaded>(s) || std::holds_alternative<PropertyFailure>(s)) settled();
      });
    };
  }
  if (auto ledger = deps.ledgerBloc; ledger && !seam.hasReload(DashboardRefreshSeam::Reload::ledger))
    seam.setReload(DashboardRefreshSeam::Reload::ledger, [ledger] {
      if (auto bloc = ledger()) bloc->add(FetchLedgerEvent{});
    });
  if (auto totals = deps.totalSummaryBloc; totals && !seam.hasReload(DashboardRefreshSeam::Reload::totalCounts))
    seam.setReload(DashboardRefreshSeam::Reload::totalCounts, [totals] {
      if (auto bloc = totals()) bloc->add(LoadTotalCounts{CountType::assets});
    });
  if (deps.data && deps.ledgerBloc && deps.totalSummaryBloc && !seam.reloadsCurrent) {
    // Held by shared pointer so that copies of the closure compare against the same last stamp.
    auto sentAt = std::make_shared<std::optional<StoreStamp>>();
    seam.reloadsCurrent = [data = deps.data, ledger = deps.ledgerBloc, totals = deps.totalSummaryBloc, sentAt] {
      const std::optional<StoreStamp> now = storeStamp(*data);
      const auto l = ledger();
      const auto t = totals();
      const bool held = l && std::holds_alternative<LedgerLoaded>(l->state()) && t &&
                        std::holds_alternative<TotalSummaryLoaded>(t->state());
      // The check on now matters: two empty optionals compare equal, so an unreadable stamp would
      // otherwise pass as current. The first call finds no earlier stamp and answers false.
      const bool current = held && now && *sentAt == now;
      *sentAt = now;  // the caller sends the reloads when they are not current
      return current;
    };
  }
}

}  // namespace tenvora
