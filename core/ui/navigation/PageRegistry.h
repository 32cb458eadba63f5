#pragma once
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/ui/navigation/HomeShellSeams.h"
#include "core/ui/navigation/RouteArgs.h"

namespace tenvora {

// The page positions of the home shell. 2 is the add slot of the narrow bar and never a page.
enum class HomeTab { dashboard = 0, properties = 1, reminders = 3, settings = 4 };

// What a home tab's builder receives.
struct HomeTabArgs {
  HomeTab tab = HomeTab::dashboard;
  // The tab is the selected one when the shell is built (the reminders page's active flag).
  bool selected = false;
  // The shell's screen parameters: per page a map of values, e.g. "reminders" →
  // ExtraMap{{"initialViewType", ReminderViewType::overdue}}. Empty when the route gives none.
  ExtraMap screenParams;
  // The parameters of one page ("reminders"), empty when there are none or they are no ExtraMap.
  ExtraMap paramsFor(const std::string& page) const;
};

// Builds a route's page, or null when it cannot (the router then shows its error view). Holders
// come from what the builder captured, never from the service registry.
using PageBuilder = std::function<QWidget*(RouteArgs& args)>;
using HomeTabBuilder = std::function<QWidget*(const HomeTabArgs& args)>;
// Builds the side drawer that pages with a drawer button open (openDrawer).
using DrawerBuilder = std::function<QWidget*()>;

struct PageOptions {
  // Only a landlord may open it; other roles get the router's error view.
  bool landlordOnly = false;
};

// The one seam through which features plug their pages into the application. Each feature has a
// register function, called from app/router/RegisterPages.cpp, that fills it:
//
//   void registerLeasePages(PageRegistry& pages, LeasePageDeps deps) {
//     pages.registerPage("/lease", [deps](RouteArgs& a) {
//       return new LeaseTab(deps.leaseBloc(), a.required<ContractModel>("contract"), ...);
//     });
//   }
//
// Paths must be rows of the route table (app/router/RouteTable.cpp); a row with no page shows the
// router's "not in this build" view. A later registration of the same path or tab replaces the
// earlier one (tests substitute their own pages).
class PageRegistry {
 public:
  void registerPage(const std::string& path, PageBuilder builder, PageOptions options = {});
  void registerHomeTab(HomeTab tab, HomeTabBuilder builder);
  void registerDrawer(DrawerBuilder builder);

  const PageBuilder* page(const std::string& path) const;
  bool isLandlordOnly(const std::string& path) const;
  const HomeTabBuilder* homeTab(HomeTab tab) const;
  bool hasDrawer() const { return static_cast<bool>(drawer_); }
  // Opens the registered drawer over the page's window (does nothing without one). Publishes on
  // modalOpenStream while it is open.
  void openDrawer(QWidget* page) const;

  // The home shell's other seams: banner, add action, dashboard refresh, account menu.
  HomeShellSeams& shell() { return shell_; }
  const HomeShellSeams& shell() const { return shell_; }

 private:
  struct PageEntry {
    PageBuilder builder;
    PageOptions options;
  };
  std::map<std::string, PageEntry> pages_;
  std::map<HomeTab, HomeTabBuilder> tabs_;
  DrawerBuilder drawer_;
  HomeShellSeams shell_;
};

}  // namespace tenvora
