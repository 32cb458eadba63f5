/*
 * Chooses what the catalogue shows (loading view, search tree, empty view or the pager of levels)
 * and keeps the pager and the breadcrumb trail in step. Opening a node sets a new trail; the
 * trail's listener rebuilds the level pages, and a deferred step moves the pager to the last
 * crumb. The other way round, a swipe or a tapped crumb moves the pager first and the trail is cut
 * to match. isNavigating_ marks a movement under way, so that neither direction answers the other.
 * Delayed callbacks hold a weak pointer to alive_ and do nothing once the page is gone.
 */
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"

#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "core/calendar/format/WidthClasses.h"
#include "core/foundation/AppLog.h"
#include "core/ui/navigation/HomeTabVisibility.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/navigation/RouteArgs.h"
#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "features/property/domain/CatalogueSearch.h"
#include "features/property/presentation/catalogue/LevelPager.h"
#include "features/property/presentation/catalogue/PropertyCardFacts.h"
#include "features/property/presentation/catalogue/PropertyEmptyState.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/SearchResultsTree.h"

namespace tenvora {

namespace {

// QEasingCurve starts at (0, 0) by itself, so one segment ending at (1, 1) makes a complete curve
// from two control points.
QEasingCurve bezier(double x1, double y1, double x2, double y2) {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment({x1, y1}, {x2, y2}, {1.0, 1.0});
  return c;
}

}  // namespace

// The tests run in order of priority: not loaded, search, empty list, levels. The empty view and
// the search tree are made anew on each run, while the loading view and the pager live as long as
// the page.
void PropertyCataloguePage::rebuildContent() {
  if (!hasLoaded_) {
    content_->setCurrentWidget(loading_);
    return;
  }
  // The pointer is cleared at once but the widget goes through deleteLater, so a callback of the
  // old widget that led here can still return into it.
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
  // An active search with neither text nor advanced filters has nothing to match, so the levels
  // stay in view until the user enters something.
  if (f.searchActive && (!searchController_.text().trimmed().isEmpty() || hasActiveAdvancedFilters(f.advancedFilters))) {
    searchTree_ = new SearchResultsTree(searchGroups_, searchController_.text(), levelInputs(std::nullopt, 0),
                                        [this] { d_.filters->clearAdvancedFilters(); });
    content_->addWidget(searchTree_);
    content_->setCurrentWidget(searchTree_);
    return;
  }
  // In unresolved-expenses mode an empty list still goes to the levels; rebuildLevels makes the
  // same exception, and the two tests must agree.
  if (properties_->empty() && !d_.filters->state().unresolvedExpensesMode) {
    if (userId()) {
      auto* box = new QWidget;
      auto* l = new QVBoxLayout(box);
      // The stretches of 1 and 2 leave a third of the free height above the empty state and two
      // thirds below it.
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

// The method is const, yet the callbacks it hands out act on the page, hence the const_cast. They
// capture the page itself, so the inputs must not be used after it is gone.
PropertyListInputs PropertyCataloguePage::levelInputs(const std::optional<std::string>& parent, int n) const {
  auto* self = const_cast<PropertyCataloguePage*>(this);
  PropertyListInputs in;
  // The key ties a page to its level and parent: the root gives "level-0-null", a parent "b7" on
  // the next level gives "level-1-b7". rebuildLevels compares it to decide whether a page can
  // stay.
  in.key = QString("level-%1-%2").arg(n).arg(parent ? QString::fromStdString(*parent) : QString("null"));
  in.parentId = parent;
  in.allProperties = properties_.get();
  // allProperties is a plain pointer. Sharing the list here keeps that pointer valid after
  // applyProperties has put another list in its place.
  in.keepAlive = properties_;
  in.tree = tree_;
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
  // Only the level in view takes part in the tour; the other pages are built with it off.
  in.tour = tourActive_ && n == currentLevel();
  return in;
}

// Makes one page per crumb, in trail order, so that page n of the pager belongs to crumb n.
void PropertyCataloguePage::rebuildLevels() {
  if (!hasLoaded_ || (properties_->empty() && !d_.filters->state().unresolvedExpensesMode)) return;
  const auto& trail = d_.breadcrumbs->state().trail;
  // Read and cleared only after the guard above: a request to remake the rows survives a call that
  // returns early.
  const bool texts = std::exchange(rebuildAllLevels_, false);
  std::vector<QWidget*> pages;
  for (int n = 0; n < int(trail.size()); ++n) {
    const auto parent = n == 0 ? std::nullopt : crumbParentId(trail[std::size_t(n)]);
    PropertyListInputs in = levelInputs(parent, n);
    // The page of the same level stays: unchanged, it keeps its cards; else it follows the new inputs in place.
    PropertyListView* kept = levelPage(n);
    // The mode is not part of the key and so is compared too. Moving from parent A to parent B on
    // level 1 replaces that page, while the root page with its unchanged key is kept.
    if (kept && kept->inputs().key == in.key && kept->inputs().unresolvedExpensesMode == in.unresolvedExpensesMode) {
      kept->setInputs(std::move(in));
      if (texts) kept->remakeRows();
      pages.push_back(kept);
      continue;
    }
    pages.push_back(new PropertyListView(std::move(in)));
  }
  pager_->setPages(std::move(pages));
  // With one crumb there is no other level to swipe to.
  pager_->setScrollable(trail.size() >= 2);
}

int PropertyCataloguePage::currentLevel() const { return pager_->page(); }

// Three crumbs give level 2, one crumb gives level 0, and an empty trail is held at 0 as well.
int PropertyCataloguePage::trailLevel() const { return std::max(0, int(d_.breadcrumbs->state().trail.size()) - 1); }

// Gives null for an index outside the pages or a page of another type, so callers must test the
// result.
PropertyListView* PropertyCataloguePage::levelPage(int index) const {
  if (index < 0 || index >= int(pager_->pages().size())) return nullptr;
  return qobject_cast<PropertyListView*>(pager_->pages()[std::size_t(index)]);
}

void PropertyCataloguePage::openNode(const PropertyModel& node) {
  // Rooms are leaves: their page is the per-unit tab view, on the ledger tab.
  if (node.propertyType && *node.propertyType == "room") {
    const bool allowed = isLandlord() || (node.propertyId && accessibleIds_.count(*node.propertyId));
    openPropertyTab(node, 3, allowed);
    return;
  }
  // Built before anything is reset: node is only a reference and may lie in the search lists freed
  // below.
  auto trail = buildBreadcrumbTrail(node, *properties_);
  const auto& f = d_.filters->state();
  if (f.searchActive || f.unresolvedExpensesMode) {
    // Both modes are noted before the first is switched off, so each branch judges the state as it
    // was on entry.
    const bool searching = f.searchActive, unresolved = f.unresolvedExpensesMode;
    if (searching) {
      // Without the blocker, clearing the field would emit textChanged and start a new search run.
      QSignalBlocker quiet(&searchController_);
      searchController_.clear();
      d_.filters->setSearchActive(false);
    }
    if (unresolved) {
      (void)d_.filters->toggleUnresolvedExpenseFilter(false);
      modalOpenStream().publish(false);
    }
    d_.filters->clearAdvancedFilters();
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<PropertyModel>().swap(searchResults_);
    std::vector<ResultGroup>().swap(searchGroups_);
  }
  // Set last, when search and filter are off, because syncPageToTrail refuses to move in
  // unresolved-expenses mode.
  d_.breadcrumbs->setBreadcrumbTrail(std::move(trail));
}

void PropertyCataloguePage::openPropertyTab(const PropertyModel& node, int initialTab, bool allowed) {
  if (!allowed) return;
  const auto& f = d_.filters->state();
  const bool filterActive = f.searchActive || f.unresolvedExpensesMode;
  // The first three keys are present with empty values, and an unknown propertyId or type is also
  // passed as an empty std::any instead of being left out.
  ExtraMap args{{"contract", std::any()}, {"agreement", std::any()}, {"payment", std::any()},
                {"propertyId", node.propertyId ? std::any(*node.propertyId) : std::any()},
                {"initialTab", std::any(initialTab)}};
  const auto type = propertyTypeFromText(node.propertyType);
  args["propertyType"] = type ? std::any(*type) : std::any();
  if (leaseFacts_ && d_.neighbours.addLeaseArguments) {
    const auto facts = deriveCardFacts(node, *properties_, *descendants_, *leaseFacts_);
    if (facts.lease) d_.neighbours.addLeaseArguments(facts.lease->record, args);
  }
  Navigator* nav = appNavigator();
  if (!nav) return;
  // Noted before the push and only when a navigator exists; didPopNext reads it to choose the
  // reload on return.
  tabViewFilterActive_ = filterActive;
  HomeTabVisibility::instance().setCovered(true);
  nav->push("/tabview", args);
}

// Leaves search and filter modes first, then moves the pager, and cuts the trail only when the
// movement has ended. A tap during another movement is ignored.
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
    isNavigating_ = false;
  });
}

// A page change that no animation here caused comes from the user. With three crumbs, arriving at
// page 1 finds 3 instead of 2 and cuts the trail; a matching length needs nothing.
void PropertyCataloguePage::onPageChanged(int index) {
  if (isNavigating_) return;
  if (int(d_.breadcrumbs->state().trail.size()) != index + 1) d_.breadcrumbs->truncateTrail(index);
}

// At the root a sideways fling changes the home tab. It must be faster than 300 and more sideways
// than vertical: vx -800 with vy 200 goes to the next tab, vx 250 does nothing.
void PropertyCataloguePage::onRootFling(double vx, double vy) {
  if (d_.breadcrumbs->state().trail.size() >= 2) return;
  if (std::abs(vx) <= 300 || std::abs(vx) <= std::abs(vy)) return;
  auto& nav = NavigationService::instance();
  const int current = nav.bottomNavController() ? nav.bottomNavController()->currentIndex() : 1;
  // The controller counts the add slot; the switchable tabs are 0..3.
  const int tab = current > 2 ? current - 1 : current;
  // A fling to the right goes one tab back, to the left one tab on; at either end nothing happens.
  if (vx > 0 && tab > 0) nav.goToTab(tab - 1);
  else if (vx <= 0 && tab < NavigationService::kLastSwitchableTab) nav.goToTab(tab + 1);
}

// The zero timer lets the running trail listener finish, so rebuildLevels has given the pager its
// new pages before the pager is asked to move to one.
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
  const int target = trailLevel();
  if (pager_->page() == target) return;
  isNavigating_ = true;
  std::weak_ptr<bool> alive = alive_;
  pager_->animateTo(target, d_.timings.trailFollow, bezier(0.42, 0.0, 0.58, 1.0), [this, alive, target] {
    if (alive.expired()) return;
    // Cleared before the retry below is queued, as syncPageToTrail returns at once while the flag
    // is set.
    isNavigating_ = false;
    // The trail may have moved on while the view was moving (a second node opened meanwhile).
    if (int(d_.breadcrumbs->state().trail.size()) - 1 != target)
      QTimer::singleShot(0, this, [this, alive] {
        if (!alive.expired()) syncPageToTrail();
      });
  });
}

// Waits for the first list, since crumbs can't be judged against properties that are not there
// yet. If crumb 2 is the first invalid one, the trail is cut at 1 and the pager follows in the
// next event loop turn.
void PropertyCataloguePage::repairBreadcrumbTrail() {
  if (!hasLoaded_) return;
  const auto j = firstInvalidCrumbIndex(*properties_, d_.breadcrumbs->state().trail, isLandlord(), accessibleIds_);
  if (!j) return;
  appLog("Invalid breadcrumb detected at index " + std::to_string(*j) + ". Correcting navigation.", LogLevel::warning);
  d_.breadcrumbs->truncateTrail(*j - 1);
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [this, alive] {
    if (!alive.expired()) syncPageToTrail();
  });
}

}  // namespace tenvora
