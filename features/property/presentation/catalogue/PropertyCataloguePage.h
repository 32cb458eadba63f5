#pragma once
#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/AppRouteObserver.h"
#include "features/property/presentation/catalogue/CatalogueSearchRunner.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"
#include "features/property/presentation/catalogue/CatalogueStateListener.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"

class QProgressBar;
class QTimer;
class QStackedLayout;
class QVBoxLayout;

namespace tenvora {

class CatalogueAppBarActions;
class CatalogueSearchRunner;
class PropertyListView;
class CatalogueSearchBar;
class SearchResultsTree;
class CollapsibleBreadcrumbBar;
class LevelPager;
class PullToRefresh;
class MainAppBar;

// Tab 1 of the home shell: the portfolio one level at a time, one level page per crumb of the app-wide
// trail. Level pages receive PropertyListInputs (PropertyListView.h).
class PropertyCataloguePage : public QWidget, public RouteAware {
  Q_OBJECT
 public:
  explicit PropertyCataloguePage(CatalogueDeps deps, QWidget* parent = nullptr);
  ~PropertyCataloguePage() override;

  // Reloads from the local store (leases, ledger and, for an invited user, the grants as well).
  void refreshAll();
  // After a warning, reloads properties, grants, leases and totals from the backend.
  QCoro::Task<> fetchFromBackend();
  // After a confirmation, sends the queued local changes.
  QCoro::Task<> requestBackup();
  // The pull-to-refresh of the level pages (drag, wheel, F5).
  PullToRefresh* pull() const { return pull_; }
  void openNode(const PropertyModel& node);
  // The search run: the field's text and the filters over the loaded list, on the search worker; a burst
  // of keystrokes runs once, after the debounce.
  void recomputeSearchResults();
  // Whether a search is asked or running whose answer has not been shown yet (tests wait for it).
  bool searchPending() const;
  TextController& searchController() { return searchController_; }
  const std::vector<PropertyModel>& searchResults() const { return searchResults_; }
  SearchResultsTree* searchTree() const { return searchTree_; }
  CatalogueSearchBar* searchBar() const { return searchBar_; }
  // Opens "/tabview" on the node's tab `initialTab` (3: ledger), only when allowed.
  void openPropertyTab(const PropertyModel& node, int initialTab, bool allowed);
  QCoro::Task<> requestDeleteProperty(PropertyModel node, bool allowed);
  void navigateToLevel(int index);
  void onUserSessionChanged();

  // Read by tests and the level pages.
  const std::vector<PropertyModel>& allProperties() const { return *properties_; }
  const DescendantsMap& descendantsById() const { return *descendants_; }
  const std::shared_ptr<const CatalogueLogFigures>& logFigures() const { return logFigures_; }
  const std::set<std::string>& accessiblePropertyIds() const { return accessibleIds_; }
  bool isRefreshing() const { return isRefreshing_; }
  bool hasLoaded() const { return hasLoaded_; }
  bool isNavigating() const { return isNavigating_; }
  bool awaitingRemote() const { return awaitingRemote_; }
  // The level shown: the pager's page, the one place that knows it.
  int currentLevel() const;
  LevelPager* pager() const { return pager_; }
  CollapsibleBreadcrumbBar* breadcrumbBar() const { return crumbs_; }
  CatalogueAppBarActions* appBarActions() const { return actions_; }
  QString titleText() const;
  PropertyListView* levelPage(int index) const;
  bool isOnTop() const { return isOnTop_; }
  bool tourActive() const { return tourActive_; }
  // Route hooks: another route covers the page, or it shows again.
  void didPushNext() override;
  void didPopNext() override;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  CataloguePageHooks hooks();
  bool isLandlord() const;
  std::optional<std::string> userId() const;
  void setRefreshing(bool on);
  void rebuildAppBar();
  void rebuildContent();
  void rebuildLevels();
  void onTrailChanged();
  // The level the trail names: the pager's page once it has followed.
  int trailLevel() const;
  void syncPageToTrail();
  void repairBreadcrumbTrail();
  void onPageChanged(int index);
  void onRootFling(double vx, double vy);
  void fetchLedger();
  void delayedRefresh();
  void reloadLogFigures();
  void runSearch();
  void showSearchAnswer(CatalogueSearchAnswer answer);
  bool applyProperties(std::vector<PropertyModel> list);
  void refreshCards();
  PropertyListInputs levelInputs(const std::optional<std::string>& parent, int n) const;
  // The guided tour after a non-empty list, once the page is shown (PropertyCatalogueTour.cpp).
  void maybeStartCatalogueTour();
  QCoro::Task<> pullToFetch();
  QCoro::Task<bool> confirmPullFetch();
  void sendRemoteFetch();
  void maybeFirstFetch();
  bool isNewDevice() const;
  QCoro::Task<> firstFetch();
  QCoro::Task<> startCatalogueTour();

  CatalogueDeps d_;
  std::unique_ptr<CatalogueStateListener> listener_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // The applied list, shared read-only with the search worker; replaced, never changed in place.
  std::shared_ptr<const std::vector<PropertyModel>> properties_ = std::make_shared<const std::vector<PropertyModel>>();
  std::shared_ptr<const DescendantsMap> descendants_ = std::make_shared<DescendantsMap>();
  std::shared_ptr<const PropertyIndex> tree_;  // of *properties_
  std::shared_ptr<const CatalogueLeaseFacts> leaseFacts_;
  std::shared_ptr<const CatalogueLogFigures> logFigures_;
  std::set<std::string> accessibleIds_;
  bool isRefreshing_ = false;
  ToastHandle toast_;  // the catalogue's own toast, the only one its reactions dismiss
  bool needsInitialLoad_ = true;
  bool hasLoaded_ = false;
  bool isNavigating_ = false;
  bool awaitingRemote_ = false;
  bool isOnTop_ = true;
  bool tourActive_ = false;
  bool tourPending_ = false;  // due while the page was hidden
  bool tourAsking_ = false;
  bool firstFetchAsked_ = false;
  bool firstFetchAnswerDue_ = false;
  std::optional<std::string> lastUserId_;
  std::optional<bool> lastNarrow_;
  bool ledgerPending_ = false;
  // Lease and ledger changes while the page is hidden: its cards and search results are made again when it shows.
  bool factsPending_ = false;
  bool cardsPending_ = false;
  bool searchPending_ = false;
  // Set while the per-unit tab view opened from here is up: whether a search or filter was on then.
  std::optional<bool> tabViewFilterActive_;
  std::pair<bool, bool> shownModes_{false, false};  // unresolved-expenses mode, search

  QVBoxLayout* frame_ = nullptr;
  QWidget* appBarSlot_ = nullptr;
  MainAppBar* appBar_ = nullptr;
  CatalogueAppBarActions* actions_ = nullptr;
  QProgressBar* progress_ = nullptr;
  CollapsibleBreadcrumbBar* crumbs_ = nullptr;
  QStackedLayout* content_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  LevelPager* pager_ = nullptr;
  PullToRefresh* pull_ = nullptr;
  CatalogueSearchBar* searchBar_ = nullptr;
  SearchResultsTree* searchTree_ = nullptr;
  TextController searchController_;
  std::vector<PropertyModel> searchResults_;
  std::vector<ResultGroup> searchGroups_;
  std::uint64_t listVersion_ = 0;  // moves on each change of properties_
  CatalogueSearchRunner* searchRunner_ = nullptr;
  QTimer* searchDebounce_ = nullptr;
  bool rebuildAllLevels_ = false;  // the next level build makes the rows in view again (texts changed)

  std::vector<Subscription> subscriptions_;
};

}  // namespace tenvora
