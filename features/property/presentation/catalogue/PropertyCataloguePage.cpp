/*
 * Builds the catalogue page, connects it to its data sources and holds the state its views are
 * made from. Bloc, trail and filter changes pass through listener_, which acts on the page through
 * the callbacks made in hooks(). A new property list enters by applyProperties, which replaces the
 * list and what is derived from it before the content is rebuilt. Work that arrives while the page
 * is hidden is noted in pending flags and done in showEvent. A change of user empties this state
 * and starts the loading again.
 */
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"

#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/calendar/format/WidthClasses.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/Translate.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/messages/SyncResultToast.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/HomeTabVisibility.h"
#include "core/ui/navigation/RouteArgs.h"
#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LazyGrid.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/domain/CatalogueSearch.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbBar.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueAppBarActions.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/CatalogueSearchBar.h"
#include "features/property/presentation/catalogue/LevelPager.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/sync/presentation/SyncBloc.h"

namespace tenvora {

// The order matters: widgets first, then listener_, then the subscriptions that use both, and the
// first rebuild after that. The first load is left to the event loop.
PropertyCataloguePage::PropertyCataloguePage(CatalogueDeps deps, QWidget* parent) : QWidget(parent), d_(std::move(deps)) {
  ensureControlAssets();
  setObjectName("propertyCataloguePage");
  setFocusPolicy(Qt::StrongFocus);
  // The starting value for the userChanged handler, which resets the page only when the id differs
  // from this one.
  lastUserId_ = userId();

  frame_ = new QVBoxLayout(this);
  frame_->setContentsMargins(0, 0, 0, 0);
  frame_->setSpacing(0);
  appBarSlot_ = new QWidget;
  new QVBoxLayout(appBarSlot_);
  appBarSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  frame_->addWidget(appBarSlot_);
  progress_ = new QProgressBar;
  // A range of 0 to 0 makes Qt show a busy bar without a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  progress_->setVisible(false);
  frame_->addWidget(progress_);
  searchRunner_ = new CatalogueSearchRunner(this);
  searchDebounce_ = new QTimer(this);
  searchDebounce_->setSingleShot(true);
  searchDebounce_->setInterval(d_.timings.searchDebounce);
  connect(searchDebounce_, &QTimer::timeout, this, [this] { runSearch(); });
  searchBar_ = new CatalogueSearchBar(&searchController_, d_.filters, [this] { recomputeSearchResults(); });
  frame_->addWidget(searchBar_);
  // One search run per text change, whoever changed it.
  connect(&searchController_, &TextController::textChanged, this, [this] { recomputeSearchResults(); });
  crumbs_ = new CollapsibleBreadcrumbBar(d_.breadcrumbs, d_.filters, [this](int i) { navigateToLevel(i); });
  frame_->addWidget(crumbs_);
  auto* contentBox = new QWidget;
  content_ = new QStackedLayout(contentBox);
  loading_ = new LoadingAnimation(140);
  content_->addWidget(loading_);
  pager_ = new LevelPager;
  // Pulling down at the top fetches, as F5 does; nothing while busy.
  pull_ = new PullToRefresh(
      [this] {
        // A level that is missing or has no grid can't be scrolled, so it counts as being at the
        // top and may be pulled.
        auto* level = levelPage(currentLevel());
        return !level || !level->grid() || level->grid()->verticalScrollBar()->value() == 0;
      },
      [this] { return pullToFetch(); }, contentBox);
  pull_->setAsk([this] { return confirmPullFetch(); });
  pull_->watch(pager_);
  pull_->refreshOnKey(this);
  // The trail lives app-wide: a page made again shows the level the user was on.
  pager_->jumpTo(trailLevel());
  // Connected only after the jump above, so restoring the level can't come back as a move made by
  // the user and cut the trail.
  pager_->onPageChanged = [this](int i) { onPageChanged(i); };
  pager_->onFling = [this](double vx, double vy) { onRootFling(vx, vy); };
  content_->addWidget(pager_);
  frame_->addWidget(contentBox, 1);

  // Must exist before the subscriptions below, whose callbacks use it without a test.
  listener_ = std::make_unique<CatalogueStateListener>(hooks(), d_.neighbours, d_.timings);
  // Turns null when the page is destroyed; the lease-facts and text callbacks test it before they
  // touch the page.
  QPointer<PropertyCataloguePage> self(this);
  if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
    subscriptions_.push_back(bloc->listen([this](const PropertyState& s) { listener_->onPropertyState(s); }));
  if (auto sync = d_.syncBloc ? d_.syncBloc() : nullptr)
    subscriptions_.push_back(sync->listen([this](const SyncState& s) { listener_->onSyncState(s); }));
  subscriptions_.push_back(d_.breadcrumbs->listen([this](const BreadcrumbState& s) {
    listener_->onTrailState(s);
    rebuildAppBar();
    rebuildLevels();
  }));
  subscriptions_.push_back(d_.filters->listen([this](const CatalogueFilterState& s) {
    // Only a switch of mode changes which view is shown; other filter changes renew just the app
    // bar here. The new modes are stored before the listener runs, so a nested notification is
    // compared with the current ones.
    const bool modesChanged = s.unresolvedExpensesMode != shownModes_.first || s.searchActive != shownModes_.second;
    shownModes_ = {s.unresolvedExpensesMode, s.searchActive};
    listener_->onFilterState(s);
    rebuildAppBar();
    if (modesChanged) rebuildContent();
  }));
  if (d_.neighbours.leaseFacts) leaseFacts_ = d_.neighbours.leaseFacts();
  if (d_.neighbours.onLeaseFactsChanged)
    subscriptions_.push_back(d_.neighbours.onLeaseFactsChanged([self] {
      if (!self) return;
      // A hidden page takes the facts when it shows: made at each lease change, they would go unseen.
      if (!self->isVisible()) {
        // Only a flag is kept, not the facts themselves: showEvent asks for the latest, however
        // many changes came in between.
        self->factsPending_ = true;
        return;
      }
      self->leaseFacts_ = self->d_.neighbours.leaseFacts ? self->d_.neighbours.leaseFacts() : nullptr;
      self->refreshCards();
    }));
  if (d_.neighbours.onUserAccessSettled)
    subscriptions_.push_back(d_.neighbours.onUserAccessSettled(
        [this](const UserAccessOutcome& outcome) { listener_->onUserAccessSettled(outcome); }));
  if (d_.neighbours.onLeasesSettled)
    subscriptions_.push_back(d_.neighbours.onLeasesSettled([this] {
      auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr;
      // The listener is told whether the property bloc is still loading at this moment; without a
      // bloc the answer is false.
      listener_->onLeasesSettled(bloc && std::holds_alternative<PropertyLoading>(bloc->state()));
    }));
  subscriptions_.push_back(DataChangeNotifier::instance().changes([this](const DataChange& change) {
    const DataType type = change.type;
    // A log change touches only figures and cards, so it ends here without a reload of the list.
    if (type == DataType::log) {
      reloadLogFigures();
      refreshCards();
    }
    // A lease change fetches the ledger and then reloads everything, unless it concerns payments
    // only, in which case the ledger is enough.
    if (type == DataType::lease) fetchLedger();
    // The units and their counts are as they were: the ledger's patch carries the payment to the cards.
    if (change.paymentsOnly) return;
    if (type == DataType::property || type == DataType::lease || type == DataType::tenant) refreshAll();
  }));
  if (d_.session) {
    connect(d_.session.get(), &UserSession::userChanged, this, [this] {
      const auto id = userId();
      // The signal can also come for the same user. Then the loaded data stays and only the app
      // bar, which depends on the role, is made again.
      if (id != lastUserId_) {
        lastUserId_ = id;
        onUserSessionChanged();
      }
      rebuildAppBar();
    });
  }
  subscriptions_.push_back(onUiTextsChanged([self] {
    if (!self) return;
    // Set before rebuildContent, which may reach rebuildLevels, where the flag is used up. Kept
    // level pages would otherwise not be told to remake their rows.
    self->rebuildAllLevels_ = true;
    self->rebuildAppBar();
    self->rebuildContent();
  }));
  rebuildAppBar();
  rebuildContent();
  // The first load, once the page is in place (its dependencies are all given at construction).
  QTimer::singleShot(0, this, [this] {
    if (needsInitialLoad_) {
      needsInitialLoad_ = false;
      refreshAll();
      // A hidden page loads its local data now but leaves this step to showEvent.
      if (isVisible()) maybeFirstFetch();
    }
  });
}

PropertyCataloguePage::~PropertyCataloguePage() {
  *alive_ = false;
  // Ends the subscription made in showEvent, so the observer doesn't call a page that is gone.
  appRouteObserver().unsubscribe(this);
}

bool PropertyCataloguePage::isLandlord() const { return d_.session && d_.session->role() == UserRole::landlord; }

// Gives no value both without a session and with a session that has no user.
std::optional<std::string> PropertyCataloguePage::userId() const {
  if (!d_.session || !d_.session->user()) return std::nullopt;
  return d_.session->user()->userId;
}

// The callbacks given to the state listener. Most capture the page directly, which works because
// the page owns the listener; those that may run later test alive_ instead.
CataloguePageHooks PropertyCataloguePage::hooks() {
  CataloguePageHooks h;
  std::weak_ptr<bool> alive = alive_;
  // True as long as the page exists, even when it is hidden or covered; isOnTop tells whether
  // another route lies over it.
  h.isShown = [alive] { return !alive.expired(); };
  h.isOnTop = [this] { return isOnTop_; };
  h.awaitingRemote = [this] { return awaitingRemote_; };
  h.currentProperties = [this]() -> const std::vector<PropertyModel>& { return *properties_; };
  h.isLandlord = [this] { return isLandlord(); };
  h.userId = [this] { return userId(); };
  h.setRefreshing = [this](bool on) { setRefreshing(on); };
  h.applyProperties = [this](std::vector<PropertyModel> list) { return applyProperties(std::move(list)); };
  h.clearAwaitingRemote = [this] { awaitingRemote_ = false; };
  // An invited user's grants decide what the levels may open, so the pages need new inputs at
  // once.
  h.setAccessibleIds = [this](std::set<std::string> ids) {
    accessibleIds_ = std::move(ids);
    rebuildLevels();
  };
  h.refreshAll = [this] { refreshAll(); };
  h.onTrailChanged = [this] { onTrailChanged(); };
  h.maybeStartTour = [this] { maybeStartCatalogueTour(); };
  // Until the first showing decides, a local list of a new device is held back: the page then receives instead.
  h.firstFetchPending = [this] { return firstFetchAnswerDue_ || (!firstFetchAsked_ && isNewDevice()); };
  // Reads and clears in one step, so a due answer is taken only once.
  h.takeFirstFetch = [this] { return std::exchange(firstFetchAnswerDue_, false); };
  h.recomputeSearchResults = [this] { recomputeSearchResults(); };
  h.showToast = [this](const QString& text, CataloguePageHooks::Toast kind) {
    toast_ = showToast(this, text, {.isError = kind == CataloguePageHooks::Toast::error,
                                    .isLoading = kind == CataloguePageHooks::Toast::loading});
  };
  h.dismissToast = [this] { toast_.dismiss(); };
  h.showSyncResult = [this](SyncAction action) { toast_ = showSyncResultToast(this, action); };
  // The timer hangs on the application, not on the page, so it still fires after the page is gone;
  // the alive_ test then drops the call.
  h.later = [alive](std::chrono::milliseconds delay, std::function<void()> fn) {
    QTimer::singleShot(delay, QCoreApplication::instance(), [alive, fn = std::move(fn)] {
      if (!alive.expired()) fn();
    });
  };
  return h;
}

// Returns whether the tree changed, not whether anything did. A first list gives true even when
// empty; a changed name under the same ids, parents and types rebuilds the content but gives
// false.
bool PropertyCataloguePage::applyProperties(std::vector<PropertyModel> list) {
  const bool wasLoaded = std::exchange(hasLoaded_, true);
  awaitingRemote_ = false;
  // The same list again (a reload after a return from a details page): the levels, maps and figures stand.
  if (wasLoaded && list == *properties_) return false;
  // The same nodes under the same parents (a local reload of what a fetch brought, written back in the store's
  // form): the counts, which only the tree decides, stand as well.
  const bool sameTree = wasLoaded && list.size() == properties_->size() &&
                        std::equal(list.begin(), list.end(), properties_->begin(), [](const PropertyModel& a, const PropertyModel& b) {
                          // Nodes are compared position by position, so the same nodes in another
                          // order count as a different tree.
                          return a.propertyId == b.propertyId && a.parentId == b.parentId && a.propertyType == b.propertyType;
                        });
  // A new object takes the place of the old list, so whoever still shares the old one goes on
  // reading it unchanged. The derived data below is built from the new list and must follow this
  // line.
  properties_ = std::make_shared<const std::vector<PropertyModel>>(std::move(list));
  ++listVersion_;
  descendants_ = std::make_shared<const DescendantsMap>(buildDescendantsMap(*properties_));
  // The index points into the list: it keeps the list alive for a card that still holds it after a reload.
  struct IndexedList {
    std::shared_ptr<const std::vector<PropertyModel>> nodes;
    PropertyIndex index;
  };
  auto indexed = std::make_shared<const IndexedList>(IndexedList{properties_, PropertyIndex(*properties_)});
  // This shared_ptr points at the index but shares ownership of the whole IndexedList. Holding
  // tree_ alone therefore keeps both the index and the nodes it points into alive.
  tree_ = std::shared_ptr<const PropertyIndex>(indexed, &indexed->index);
  // Called before rebuildContent, because the inputs of the level pages carry logFigures_.
  reloadLogFigures();
  rebuildContent();
  return !sameTree;
}

// Does nothing when the state is unchanged, which spares a new app bar. On a change the bar is
// rebuilt, since its actions take the busy state at construction.
void PropertyCataloguePage::setRefreshing(bool on) {
  if (isRefreshing_ == on) return;
  isRefreshing_ = on;
  progress_->setVisible(on);
  rebuildAppBar();
}

// Below the root the title names what the level lists: the child type of the last crumb's property
// type. At the root, during a search, or when there is no child type, it is the general title.
QString PropertyCataloguePage::titleText() const {
  const auto& trail = d_.breadcrumbs->state().trail;
  if (trail.size() >= 2 && !d_.filters->state().searchActive) {
    const QVariant type = trail.back().arguments.value("propertyType");
    if (const auto child = childTypeOf(type.isNull() ? std::nullopt : std::optional<std::string>(type.toString().toStdString())))
      return translate(QString::fromUtf8(enumName(*child).data(), int(enumName(*child).size())));
  }
  return translate("properties");
}

void PropertyCataloguePage::rebuildAppBar() {
  // A width of 0 counts as not narrow. resizeEvent corrects the choice when the real width
  // arrives.
  const bool narrow = width() > 0 && width() < kMediumScreenMinWidth;
  // Deleted later, not at once, because a button of the old bar may be what led here.
  if (appBar_) appBar_->deleteLater();
  actions_ = new CatalogueAppBarActions({.isBusy = isRefreshing_,
                                        .role = d_.session ? d_.session->role() : std::nullopt,
                                        .narrow = narrow,
                                        .onBackup = [this] { (void)requestBackup(); },
                                        .onFetch = [this] { (void)fetchFromBackend(); },
                                        .onTeamManagement = [this] {
                                          if (d_.neighbours.openTeamManagement) d_.neighbours.openTeamManagement(this);
                                        }});
  UiIcon icon = icons::building();
  std::optional<QColor> color;
  const auto& trail = d_.breadcrumbs->state().trail;
  if (trail.size() >= 2 && !d_.filters->state().searchActive) {
    const QString type = trail.back().arguments.value("propertyType").toString();
    if (const auto child = childTypeOf(type.toStdString())) color = propertyTypeColor(*child);
  }
  appBar_ = new MainAppBar({.title = titleText(), .titleIcon = icon,
                            .iconColor = color ? color : std::optional<QColor>(theme().primaryColor),
                            .actions = {actions_},
                            .showMenuButton = narrow && static_cast<bool>(d_.neighbours.openDrawer),
                            .openDrawer = [this] {
                              if (d_.neighbours.openDrawer) d_.neighbours.openDrawer(this);
                            }});
  appBarSlot_->layout()->addWidget(appBar_);
  // Remembered so that resizeEvent rebuilds the bar only when the width crosses the limit, not at
  // each step of a resize.
  lastNarrow_ = narrow;
}

void PropertyCataloguePage::didPushNext() {
  isOnTop_ = false;
  modalOpenStream().publish(true);
}

// Undoes didPushNext, then reloads according to what was on top. A set tabViewFilterActive_ means
// the tab view opened by openPropertyTab has closed; any other route leads to a full refreshAll.
void PropertyCataloguePage::didPopNext() {
  isOnTop_ = true;
  modalOpenStream().publish(false);
  if (tabViewFilterActive_) {
    // Copied before the reset, so the next return from another route isn't taken for one from the
    // tab view.
    const bool filterActive = *tabViewFilterActive_;
    tabViewFilterActive_.reset();
    HomeTabVisibility::instance().setCovered(false);
    // With a search or filter on, ledger and leases are fetched at once; otherwise a delayed
    // refresh follows.
    if (filterActive) {
      if (d_.neighbours.fetchLedger) d_.neighbours.fetchLedger();
      if (d_.neighbours.fetchLeases) d_.neighbours.fetchLeases(false);
    } else {
      std::weak_ptr<bool> alive = alive_;
      QTimer::singleShot(d_.timings.reaction, this, [this, alive] {
        if (!alive.expired()) delayedRefresh();
      });
    }
    return;
  }
  refreshAll();
}

// Drops everything that belonged to the previous user before anything is loaded for the next:
// trail, list, index, figures and grants.
void PropertyCataloguePage::onUserSessionChanged() {
  appLog("User session changed. Resetting navigation state.", LogLevel::info);
  d_.breadcrumbs->resetToHome();
  pager_->jumpTo(0);
  properties_ = std::make_shared<const std::vector<PropertyModel>>();
  tree_.reset();
  ++listVersion_;
  searchRunner_->release();
  descendants_ = std::make_shared<DescendantsMap>();
  logFigures_.reset();
  accessibleIds_.clear();
  needsInitialLoad_ = true;
  // With this false, rebuildContent shows the loading view, and applyProperties accepts the next
  // list even if it equals the empty one set above.
  hasLoaded_ = false;
  firstFetchAsked_ = false;
  firstFetchAnswerDue_ = false;
  setRefreshing(false);
  rebuildContent();
  std::weak_ptr<bool> alive = alive_;
  // The reload waits for the reaction time, and the loading view stands until a list has been
  // applied.
  QTimer::singleShot(d_.timings.reaction, this, [this, alive] {
    if (alive.expired()) return;
    needsInitialLoad_ = false;
    refreshAll();
    if (isVisible()) maybeFirstFetch();
  });
}

void PropertyCataloguePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool narrow = width() < kMediumScreenMinWidth;
  if (lastNarrow_ != narrow) rebuildAppBar();
}

// Catches up on what was put off while the page was hidden, then takes up its route again and
// brings the pager to the trail's level.
void PropertyCataloguePage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (ledgerPending_) fetchLedger();
  // New facts only raise cardsPending_, so the cards are refreshed once below even if both flags
  // were set.
  if (std::exchange(factsPending_, false)) {
    leaseFacts_ = d_.neighbours.leaseFacts ? d_.neighbours.leaseFacts() : nullptr;
    cardsPending_ = true;
  }
  if (std::exchange(searchPending_, false)) recomputeSearchResults();
  if (std::exchange(cardsPending_, false)) refreshCards();
  if (tourPending_) maybeStartCatalogueTour();
  maybeFirstFetch();
  // The route is looked up at each showing, and without one there is nothing to subscribe to.
  if (QWidget* route = routeOf(this)) appRouteObserver().subscribe(this, route);
  // The trail may have changed while the page was hidden. The pager jumps without animation, but
  // not during a search, a filter or a movement that will settle the level itself.
  if (!d_.filters->state().filteringOrUnresolved() && pager_->page() != trailLevel() && !isNavigating_)
    pager_->jumpTo(trailLevel());
}

}  // namespace tenvora
