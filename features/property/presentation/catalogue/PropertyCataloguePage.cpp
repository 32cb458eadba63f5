#include "features/property/presentation/catalogue/PropertyCataloguePage.h"

#include <QSignalBlocker>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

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
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/navigation/RouteArgs.h"
#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LazyGrid.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/ReloadWait.h"
#include "features/property/presentation/PropertyReloadAnswer.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbBar.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueAppBarActions.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/ConfirmationDialog.h"
#include "features/property/presentation/catalogue/LevelPager.h"
#include "features/property/domain/CatalogueSearch.h"
#include "features/property/presentation/catalogue/CatalogueSearchBar.h"
#include "features/property/presentation/catalogue/PropertyCardFacts.h"
#include "features/property/presentation/catalogue/SearchResultsTree.h"
#include "features/property/presentation/catalogue/PropertyEmptyState.h"
#include "features/sync/presentation/SyncBloc.h"

namespace tenvora {
namespace {


QEasingCurve bezier(double x1, double y1, double x2, double y2) {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment({x1, y1}, {x2, y2}, {1.0, 1.0});
  return c;
}

}  // namespace

PropertyCataloguePage::PropertyCataloguePage(CatalogueDeps deps, QWidget* parent) : QWidget(parent), d_(std::move(deps)) {
  ensureControlAssets();
  setObjectName("propertyCataloguePage");
  setFocusPolicy(Qt::StrongFocus);
  lastUserId_ = userId();
  currentLevel_ = std::max(0, int(d_.breadcrumbs->state().trail.size()) - 1);

  frame_ = new QVBoxLayout(this);
  frame_->setContentsMargins(0, 0, 0, 0);
  frame_->setSpacing(0);
  appBarSlot_ = new QWidget;
  new QVBoxLayout(appBarSlot_);
  appBarSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  frame_->addWidget(appBarSlot_);
  progress_ = new QProgressBar;
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  progress_->setVisible(false);
  frame_->addWidget(progress_);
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
        auto* level = levelPage(currentLevel_);
        return !level || !level->grid() || level->grid()->verticalScrollBar()->value() == 0;
      },
      [this] { return pullToFetch(); }, contentBox);
  pull_->setAsk([this] { return confirmPullFetch(); });
  pull_->watch(pager_);
  pull_->refreshOnKey(this);
  pager_->jumpTo(currentLevel_);
  pager_->onPageChanged = [this](int i) { onPageChanged(i); };
  pager_->onFling = [this](double vx, double vy) { onRootFling(vx, vy); };
  content_->addWidget(pager_);
  frame_->addWidget(contentBox, 1);

  listener_ = std::make_unique<CatalogueStateListener>(hooks(), d_.neighbours, d_.timings);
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
      self->leaseFacts_ = self->d_.neighbours.leaseFacts ? self->d_.neighbours.leaseFacts() : nullptr;
      self->refreshCards();
    }));
  if (d_.neighbours.onUserAccessSettled)
    subscriptions_.push_back(d_.neighbours.onUserAccessSettled(
        [this](const UserAccessOutcome& outcome) { listener_->onUserAccessSettled(outcome); }));
  if (d_.neighbours.onLeasesSettled)
    subscriptions_.push_back(d_.neighbours.onLeasesSettled([this] {
      auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr;
      listener_->onLeasesSettled(bloc && std::holds_alternative<PropertyLoading>(bloc->state()));
    }));
  subscriptions_.push_back(DataChangeNotifier::instance().stream([this](const DataType& type) {
    if (type == DataType::log) {
      reloadLogFigures();
      refreshCards();
    }
    if (type == DataType::lease) fetchLedger();
    if (type == DataType::property || type == DataType::lease || type == DataType::tenant) refreshAll();
  }));
  if (d_.session) {
    connect(d_.session.get(), &UserSession::userChanged, this, [this] {
      const auto id = userId();
      if (id != lastUserId_) {
        lastUserId_ = id;
        onUserSessionChanged();
      }
      rebuildAppBar();
    });
  }
  subscriptions_.push_back(onUiTextsChanged([self] {
    if (!self) return;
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
      if (isVisible()) maybeFirstFetch();
    }
  });
}

PropertyCataloguePage::~PropertyCataloguePage() {
  *alive_ = false;
  appRouteObserver().unsubscribe(this);
}

bool PropertyCataloguePage::isLandlord() const { return d_.session && d_.session->role() == UserRole::landlord; }

std::optional<std::string> PropertyCataloguePage::userId() const {
  if (!d_.session || !d_.session->user()) return std::nullopt;
  return d_.session->user()->userId;
}

CataloguePageHooks PropertyCataloguePage::hooks() {
  CataloguePageHooks h;
  std::weak_ptr<bool> alive = alive_;
  h.isShown = [alive] { return !alive.expired(); };
  h.isOnTop = [this] { return isOnTop_; };
  h.awaitingRemote = [this] { return awaitingRemote_; };
  h.currentProperties = [this]() -> const std::vector<PropertyModel>& { return allProperties_; };
  h.isLandlord = [this] { return isLandlord(); };
  h.userId = [this] { return userId(); };
  h.setRefreshing = [this](bool on) { setRefreshing(on); };
  h.applyProperties = [this](std::vector<PropertyModel> list, DescendantsMap map) {
    allProperties_ = std::move(list);
    ++listVersion_;
    descendants_ = std::make_shared<const DescendantsMap>(std::move(map));
    reloadLogFigures();
    hasLoaded_ = true;
    awaitingRemote_ = false;
    rebuildContent();
  };
  h.clearAwaitingRemote = [this] { awaitingRemote_ = false; };
  h.setAccessibleIds = [this](std::set<std::string> ids) {
    accessibleIds_ = std::move(ids);
    rebuildLevels();
  };
  h.refreshAll = [this] { refreshAll(); };
  h.onTrailChanged = [this] { onTrailChanged(); };
  h.maybeStartTour = [this] { maybeStartCatalogueTour(); };
  // Until the first showing decides, a local list of a new device is held back: the page then receives instead.
  h.firstFetchPending = [this] { return firstFetchAnswerDue_ || (!firstFetchAsked_ && isNewDevice()); };
  h.takeFirstFetch = [this] { return std::exchange(firstFetchAnswerDue_, false); };
  h.recomputeSearchResults = [this] { recomputeSearchResults(); };
  h.showToast = [this](const QString& text, CataloguePageHooks::Toast kind) {
    toast_ = showToast(this, text, {.isError = kind == CataloguePageHooks::Toast::error,
                                    .isLoading = kind == CataloguePageHooks::Toast::loading});
  };
  h.dismissToast = [this] { toast_.dismiss(); };
  h.showSyncResult = [this](SyncAction action) { toast_ = showSyncResultToast(this, action); };
  h.later = [alive](std::chrono::milliseconds delay, std::function<void()> fn) {
    QTimer::singleShot(delay, QCoreApplication::instance(), [alive, fn = std::move(fn)] {
      if (!alive.expired()) fn();
    });
  };
  return h;
}

void PropertyCataloguePage::setRefreshing(bool on) {
  if (isRefreshing_ == on) return;
  isRefreshing_ = on;
  progress_->setVisible(on);
  rebuildAppBar();
}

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
  const bool narrow = width() > 0 && width() < kMediumScreenMinWidth;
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
  lastNarrow_ = narrow;
}

void PropertyCataloguePage::rebuildContent() {
  if (!hasLoaded_) {
    content_->setCurrentWidget(loading_);
    return;
  }
  if (empty_) {
    content_->removeWidget(empty_);
    empty_->hide();
    empty_->deleteLater();
    empty_ = nullptr;
  }
  if (searchTree_) {
    content_->removeWidget(searchTree_);
    searchTree_->hide();
    searchTree_->deleteLater();
    searchTree_ = nullptr;
  }
  const auto& f = d_.filters->state();
  if (f.searchActive && (!searchController_.text().trimmed().isEmpty() || hasActiveAdvancedFilters(f.advancedFilters))) {
    searchTree_ = new SearchResultsTree(searchGroups_, searchController_.text(), levelInputs(std::nullopt, 0),
                                        [this] { d_.filters->clearAdvancedFilters(); });
    content_->addWidget(searchTree_);
    content_->setCurrentWidget(searchTree_);
    return;
  }
  if (allProperties_.empty() && !d_.filters->state().unresolvedExpensesMode) {
    if (userId()) {
      auto* box = new QWidget;
      auto* l = new QVBoxLayout(box);
      l->addStretch(1);
      l->addWidget(new PropertyEmptyState(std::nullopt), 0, Qt::AlignHCenter);
      l->addStretch(2);
      empty_ = box;
      pull_->watch(box);
    } else {
      empty_ = new QWidget;
    }
    content_->addWidget(empty_);
    content_->setCurrentWidget(empty_);
    return;
  }
  rebuildLevels();
  content_->setCurrentWidget(pager_);
}

PropertyListInputs PropertyCataloguePage::levelInputs(const std::optional<std::string>& parent, int n) const {
  auto* self = const_cast<PropertyCataloguePage*>(this);
  PropertyListInputs in;
  in.key = QString("level-%1-%2").arg(n).arg(parent ? QString::fromStdString(*parent) : QString("null"));
  in.parentId = parent;
  in.allProperties = &allProperties_;
  in.accessibleIds = accessibleIds_;
  in.isLandlord = isLandlord();
  in.searchActive = d_.filters->state().searchActive;
  in.unresolvedExpensesMode = d_.filters->state().unresolvedExpensesMode;
  in.onOpenNode = [self](const PropertyModel& node) { self->openNode(node); };
  in.onDeleteNode = [self](const PropertyModel& node, bool allowed) { (void)self->requestDeleteProperty(node, allowed); };
  in.onLeaveUnresolvedMode = [self] { (void)self->d_.filters->toggleUnresolvedExpenseFilter(false); };
  in.onOpenTab = [self](const PropertyModel& node, int tab, bool allowed) { self->openPropertyTab(node, tab, allowed); };
  in.descendants = descendants_;
  in.leaseFacts = leaseFacts_;
  in.logFigures = logFigures_;
  in.neighbours = &d_.neighbours;
  in.bottomSpace = width() >= kMediumScreenMinWidth ? 0 : 70;
  in.tour = tourActive_ && n == currentLevel_;
  return in;
}

void PropertyCataloguePage::recomputeSearchResults() {
  const auto& f = d_.filters->state();
  if (f.unresolvedExpensesMode) return;
  const std::string query = searchQueryOf(searchController_.text().toStdString());
  const bool wanted = !query.empty() || hasActiveAdvancedFilters(f.advancedFilters);
  if (wanted != f.searchActive) d_.filters->setSearchActive(wanted);
  if (!wanted) {
    searchResults_.clear();
    searchGroups_.clear();
    rebuildContent();
    return;
  }
  std::shared_ptr<const PropertyLedger> ledger;
  if (leaseFacts_ && leaseFacts_->ledgerLoaded) ledger = std::shared_ptr<const PropertyLedger>(leaseFacts_, &leaseFacts_->ledger);
  const CatalogueIndex& index = searchIndex_.get(allProperties_, listVersion_, std::move(ledger));
  const auto& now = d_.filters->state();
  const CatalogueQuery asked{.text = searchController_.text().toStdString(),
                            .type = now.searchType,
                            .filters = &now.advancedFilters,
                            .unresolvedIds = &now.unresolvedLogPropertyIds};
  const auto hits = index.search(asked);
  searchResults_ = index.copies(hits);
  searchGroups_ = index.resultGroups(index.group(hits));
  rebuildContent();
  if (!searchResults_.empty()) {
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, this, [this, alive] {
      if (!alive.expired()) syncPageToTrail();
    });
  }
}

void PropertyCataloguePage::rebuildLevels() {
  if (!hasLoaded_ || (allProperties_.empty() && !d_.filters->state().unresolvedExpensesMode)) return;
  const auto& trail = d_.breadcrumbs->state().trail;
  std::vector<QWidget*> pages;
  for (int n = 0; n < int(trail.size()); ++n) {
    const auto parent = n == 0 ? std::nullopt : crumbParentId(trail[std::size_t(n)]);
    PropertyListInputs in = levelInputs(parent, n);
    pages.push_back(new PropertyListView(std::move(in)));
  }
  pager_->setPages(std::move(pages));
  pager_->setScrollable(trail.size() >= 2);
}

PropertyListView* PropertyCataloguePage::levelPage(int index) const {
  if (index < 0 || index >= int(pager_->pages().size())) return nullptr;
  return qobject_cast<PropertyListView*>(pager_->pages()[std::size_t(index)]);
}

void PropertyCataloguePage::refreshAll() {
  const auto user = userId();
  if (user) {
    if (!isLandlord() && d_.neighbours.requestUserAccess) d_.neighbours.requestUserAccess(*user);
    if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
      bloc->add(FetchProperties{std::nullopt, std::string(kMainCatalogueSource), false});
    if (d_.neighbours.fetchLeases) d_.neighbours.fetchLeases(false);
    fetchLedger();
  } else if (isRefreshing_) {
    setRefreshing(false);
  }
}

QCoro::Task<> PropertyCataloguePage::fetchFromBackend() {
  QPointer<PropertyCataloguePage> self(this);
  if (!userId()) {
    setRefreshing(false);
    co_return;
  }
  if (isRefreshing_) co_return;
  const bool ok = co_await showConfirmationDialog(this, fetchConfirmation(), d_.timings.dialogReturn);
  if (!ok || !self) co_return;
  sendRemoteFetch();
}

void PropertyCataloguePage::sendRemoteFetch() {
  setRefreshing(true);
  awaitingRemote_ = true;
  if (d_.neighbours.clearTotalCounts) d_.neighbours.clearTotalCounts();
  if (d_.neighbours.requestTeamGrants) d_.neighbours.requestTeamGrants();
  if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
    bloc->add(FetchProperties{std::nullopt, std::string(kMainCatalogueSource), true});
  if (d_.neighbours.fetchLeases) d_.neighbours.fetchLeases(true);
  setRefreshing(false);
}

// A user on a new device has nothing here to show and nothing to lose: the first showing receives from the
// backend once, as a confirmed Fetch does, without the warning. A failure is shown once and not repeated.
// Until its answer the page shows the loading animation, not an empty state.
bool PropertyCataloguePage::isNewDevice() const {
  const auto user = userId();
  return user && d_.neighbours.isNewDevice && d_.neighbours.isNewDevice(*user, isLandlord());
}

void PropertyCataloguePage::maybeFirstFetch() {
  if (firstFetchAsked_ || !userId() || !d_.neighbours.isNewDevice) return;
  firstFetchAsked_ = true;
  if (!isRefreshing_ && isNewDevice()) {
    appLog("Nothing of this user on the device yet: receiving from the backend once.", LogLevel::info);
    (void)firstFetch();
    return;
  }
  // The local list held back for this decision.
  if (!hasLoaded_) refreshAll();
}

QCoro::Task<> PropertyCataloguePage::firstFetch() {
  QPointer<PropertyCataloguePage> self(this);
  auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr;
  if (!bloc) co_return;
  auto failed = std::make_shared<bool>(false);
  QPointer<ReloadWait> wait = new ReloadWait(this, [bloc, failed](std::function<void()> answered) {
    return bloc->listen([answered = std::move(answered), failed](const PropertyState& state) {
      if (sourceOf(state) != std::optional<std::string>(kMainCatalogueSource)) return;
      const auto* loaded = std::get_if<PropertiesLoaded>(&state);
      *failed = std::holds_alternative<PropertyFailure>(state);
      if ((loaded && loaded->remoteRefresh) || *failed) answered();
    });
  });
  firstFetchAnswerDue_ = true;
  hasLoaded_ = false;
  rebuildContent();
  sendRemoteFetch();
  co_await ReloadWait::untilAnswered(wait);
  // Refused or offline: the local list (the empty state) shows, and the failure's toast says why.
  if (!self || !*failed) co_return;
  firstFetchAnswerDue_ = false;
  refreshAll();
}

// The pull's question: the fetch warning (nothing while busy or signed out).
QCoro::Task<bool> PropertyCataloguePage::confirmPullFetch() {
  if (!userId()) {
    setRefreshing(false);
    co_return false;
  }
  if (isRefreshing_) co_return false;
  QPointer<PropertyCataloguePage> self(this);
  const bool ok = co_await showConfirmationDialog(this, fetchConfirmation(), d_.timings.dialogReturn);
  co_return ok && self && !isRefreshing_;
}

// The confirmed pull: the fetch, ended by the catalogue's answer.
QCoro::Task<> PropertyCataloguePage::pullToFetch() {
  QPointer<ReloadWait> wait =
      new ReloadWait(this, listenForReload(d_.propertyBloc ? d_.propertyBloc() : nullptr, kMainCatalogueSource));
  sendRemoteFetch();
  co_await ReloadWait::untilAnswered(wait);
}

QCoro::Task<> PropertyCataloguePage::requestBackup() {
  QPointer<PropertyCataloguePage> self(this);
  if (isRefreshing_) co_return;
  const bool ok = co_await showConfirmationDialog(this, backupConfirmation(), d_.timings.dialogReturn);
  if (!ok || !self) co_return;
  setRefreshing(true);
  if (auto sync = d_.syncBloc ? d_.syncBloc() : nullptr) sync->add(SyncRequested{});
}

QCoro::Task<> PropertyCataloguePage::requestDeleteProperty(PropertyModel node, bool allowed) {
  QPointer<PropertyCataloguePage> self(this);
  if (!allowed || !node.propertyId) co_return;
  const bool ok = co_await showConfirmationDialog(this, deleteConfirmation(), d_.timings.dialogReturn);
  if (!ok || !self) co_return;
  if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
    bloc->add(DeleteProperty{*node.propertyId, std::string(kMainCatalogueSource)});
}

void PropertyCataloguePage::openNode(const PropertyModel& node) {
  // Rooms are leaves: their page is the per-unit tab view, on the ledger tab.
  if (node.propertyType && *node.propertyType == "room") {
    const bool allowed = isLandlord() || (node.propertyId && accessibleIds_.count(*node.propertyId));
    openPropertyTab(node, 3, allowed);
    return;
  }
  auto trail = buildBreadcrumbTrail(node, allProperties_);
  const auto& f = d_.filters->state();
  if (f.searchActive || f.unresolvedExpensesMode) {
    currentLevel_ = std::clamp(int(trail.size()) - 1, 0, 999);
    const bool searching = f.searchActive, unresolved = f.unresolvedExpensesMode;
    if (searching) {
      QSignalBlocker quiet(&searchController_);
      searchController_.clear();
      d_.filters->setSearchActive(false);
    }
    if (unresolved) {
      (void)d_.filters->toggleUnresolvedExpenseFilter(false);
      modalOpenStream().publish(false);
    }
    d_.filters->clearAdvancedFilters();
    searchResults_.clear();
    searchGroups_.clear();
  }
  d_.breadcrumbs->setBreadcrumbTrail(std::move(trail));
}

void PropertyCataloguePage::openPropertyTab(const PropertyModel& node, int initialTab, bool allowed) {
  if (!allowed) return;
  const auto& f = d_.filters->state();
  const bool filterActive = f.searchActive || f.unresolvedExpensesMode;
  ExtraMap args{{"contract", std::any()}, {"agreement", std::any()}, {"payment", std::any()},
                {"propertyId", node.propertyId ? std::any(*node.propertyId) : std::any()},
                {"initialTab", std::any(initialTab)}};
  const auto type = propertyTypeFromText(node.propertyType);
  args["propertyType"] = type ? std::any(*type) : std::any();
  if (leaseFacts_ && d_.neighbours.addLeaseArguments) {
    const auto facts = deriveCardFacts(node, allProperties_, *descendants_, *leaseFacts_);
    if (facts.lease) d_.neighbours.addLeaseArguments(facts.lease->record, args);
  }
  Navigator* nav = appNavigator();
  if (!nav) return;
  tabViewFilterActive_ = filterActive;
  HomeTabVisibility::instance().setCovered(true);
  nav->push("/tabview", args);
}

void PropertyCataloguePage::didPushNext() {
  isOnTop_ = false;
  modalOpenStream().publish(true);
}

void PropertyCataloguePage::didPopNext() {
  isOnTop_ = true;
  modalOpenStream().publish(false);
  if (tabViewFilterActive_) {
    const bool filterActive = *tabViewFilterActive_;
    tabViewFilterActive_.reset();
    HomeTabVisibility::instance().setCovered(false);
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

void PropertyCataloguePage::refreshCards() {
  for (QWidget* p : pager_->pages())
    if (auto* list = qobject_cast<PropertyListView*>(p)) list->refreshCards(leaseFacts_, logFigures_);
  // The search results show the same cards.
  if (searchTree_) rebuildContent();
}

void PropertyCataloguePage::reloadLogFigures() {
  if (!d_.neighbours.readOpenLogs) return;
  // A failed read keeps the figures there are.
  if (auto rows = d_.neighbours.readOpenLogs()) logFigures_ = std::make_shared<const CatalogueLogFigures>(*rows, descendants_);
}

void PropertyCataloguePage::delayedRefresh() {
  const auto user = userId();
  if (user && d_.session && d_.session->role() && !isLandlord() && d_.neighbours.requestUserAccess)
    d_.neighbours.requestUserAccess(*user);
  if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
    bloc->add(FetchProperties{std::nullopt, std::string(kMainCatalogueSource), false});
  if (d_.neighbours.fetchLedger) d_.neighbours.fetchLedger();
}

void PropertyCataloguePage::navigateToLevel(int index) {
  if (isNavigating_) return;
  const auto& f = d_.filters->state();
  if (f.searchActive) d_.filters->setSearchActive(false);
  if (f.unresolvedExpensesMode) {
    (void)d_.filters->toggleUnresolvedExpenseFilter(false);
    modalOpenStream().publish(false);
  }
  isNavigating_ = true;
  std::weak_ptr<bool> alive = alive_;
  pager_->animateTo(index, d_.timings.crumbTap, bezier(0.645, 0.045, 0.355, 1.0), [this, alive, index] {
    if (alive.expired()) return;
    d_.breadcrumbs->truncateTrail(index);
    currentLevel_ = index;
    isNavigating_ = false;
  });
}

void PropertyCataloguePage::onPageChanged(int index) {
  currentLevel_ = index;
  if (isNavigating_) return;
  if (int(d_.breadcrumbs->state().trail.size()) != index + 1) d_.breadcrumbs->truncateTrail(index);
}

void PropertyCataloguePage::onRootFling(double vx, double vy) {
  if (d_.breadcrumbs->state().trail.size() >= 2) return;
  if (std::abs(vx) <= 300 || std::abs(vx) <= std::abs(vy)) return;
  auto& nav = NavigationService::instance();
  const int current = nav.bottomNavController() ? nav.bottomNavController()->currentIndex() : 1;
  // The controller counts the add slot; the switchable tabs are 0..3.
  const int tab = current > 2 ? current - 1 : current;
  if (vx > 0 && tab > 0) nav.goToTab(tab - 1);
  else if (vx <= 0 && tab < NavigationService::kLastSwitchableTab) nav.goToTab(tab + 1);
}

void PropertyCataloguePage::onTrailChanged() {
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [this, alive] {
    if (alive.expired()) return;
    syncPageToTrail();
    repairBreadcrumbTrail();
  });
}

void PropertyCataloguePage::syncPageToTrail() {
  if (isNavigating_ || d_.filters->state().unresolvedExpensesMode) return;
  const int target = std::max(0, int(d_.breadcrumbs->state().trail.size()) - 1);
  if (pager_->page() == target) return;
  isNavigating_ = true;
  std::weak_ptr<bool> alive = alive_;
  pager_->animateTo(target, d_.timings.trailFollow, bezier(0.42, 0.0, 0.58, 1.0), [this, alive, target] {
    if (alive.expired()) return;
    currentLevel_ = target;
    isNavigating_ = false;
    // The trail may have moved on while the view was moving (a second node opened meanwhile).
    if (int(d_.breadcrumbs->state().trail.size()) - 1 != target)
      QTimer::singleShot(0, this, [this, alive] {
        if (!alive.expired()) syncPageToTrail();
      });
  });
}

void PropertyCataloguePage::repairBreadcrumbTrail() {
  if (!hasLoaded_) return;
  const auto j = firstInvalidCrumbIndex(allProperties_, d_.breadcrumbs->state().trail, isLandlord(), accessibleIds_);
  if (!j) return;
  appLog("Invalid breadcrumb detected at index " + std::to_string(*j) + ". Correcting navigation.", LogLevel::warning);
  d_.breadcrumbs->truncateTrail(*j - 1);
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [this, alive] {
    if (!alive.expired()) syncPageToTrail();
  });
}

void PropertyCataloguePage::onUserSessionChanged() {
  appLog("User session changed. Resetting navigation state.", LogLevel::info);
  d_.breadcrumbs->resetToHome();
  pager_->jumpTo(0);
  currentLevel_ = 0;
  allProperties_.clear();
  ++listVersion_;
  descendants_ = std::make_shared<DescendantsMap>();
  logFigures_.reset();
  accessibleIds_.clear();
  needsInitialLoad_ = true;
  hasLoaded_ = false;
  firstFetchAsked_ = false;
  firstFetchAnswerDue_ = false;
  setRefreshing(false);
  rebuildContent();
  std::weak_ptr<bool> alive = alive_;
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

void PropertyCataloguePage::fetchLedger() {
  if (!d_.neighbours.fetchLedger) return;
  // The ledger is shared with the unit pages: a hidden catalogue leaves it alone until it shows.
  if (!isVisible()) {
    ledgerPending_ = true;
    return;
  }
  ledgerPending_ = false;
  d_.neighbours.fetchLedger();
}

void PropertyCataloguePage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (ledgerPending_) fetchLedger();
  if (tourPending_) maybeStartCatalogueTour();
  maybeFirstFetch();
  if (QWidget* route = routeOf(this)) appRouteObserver().subscribe(this, route);
  if (!d_.filters->state().filteringOrUnresolved() && pager_->page() != currentLevel_ && !isNavigating_)
    pager_->jumpTo(currentLevel_);
}

}  // namespace tenvora
