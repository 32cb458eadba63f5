/*
 * Feeds states straight into a CatalogueStateListener and checks what it makes the page and its
 * neighbours do, with no widget or real timer. A recorder takes the page's place: its hooks read
 * and write plain fields, and neighbour calls append strings to one list. Delayed reactions are
 * parked in a queue until a test moves time on, so the state before and after the delay can be
 * compared. The hooks point back into the recorder, which must therefore stay in place while the
 * listener is used.
 */
#include <gtest/gtest.h>

#include "features/property/presentation/catalogue/CatalogueStateListener.h"

using namespace tenvora;

namespace {

PropertyModel siteNode(const std::string& id, const std::optional<std::string>& parent = std::nullopt) {
  PropertyModel p;
  p.propertyId = id;
  p.parentId = parent;
  p.propertyType = "site";
  p.propertyName = id;
  return p;
}

// A page made of recorders. Delayed reactions wait in `pending` until the test moves time on.
struct FakePage {
  // The defaults describe a landlord's page that is visible, uncovered and idle, so a test sets
  // just the fields its case turns on. `awaiting` marks a remote answer that is still expected.
  bool shown = true, onTop = true, awaiting = false, landlord = true, refreshing = false;
  std::optional<std::string> user = "u1";
  std::vector<PropertyModel> properties;
  std::set<std::string> accessible;
  int refreshAlls = 0, trailChanges = 0, searches = 0, tours = 0, applies = 0, dismissals = 0;
  std::vector<std::string> log;  // toasts as "kind:text"
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
  std::vector<std::string> sent;  // neighbour calls

  CataloguePageHooks hooks() {
    CataloguePageHooks h;
    h.isShown = [this] { return shown; };
    h.isOnTop = [this] { return onTop; };
    h.awaitingRemote = [this] { return awaiting; };
    h.currentProperties = [this]() -> const std::vector<PropertyModel>& { return properties; };
    h.isLandlord = [this] { return landlord; };
    h.userId = [this] { return user; };
    h.setRefreshing = [this](bool on) { refreshing = on; };
    h.applyProperties = [this](std::vector<PropertyModel> l) {
      // Compared before the move, since afterwards the old list is gone. Applying a list also ends
      // the wait for a remote answer.
      const bool changed = l != properties;
      properties = std::move(l);
      awaiting = false;
      ++applies;
      return changed;
    };
    h.clearAwaitingRemote = [this] { awaiting = false; };
    h.setAccessibleIds = [this](std::set<std::string> ids) { accessible = std::move(ids); };
    h.refreshAll = [this] { ++refreshAlls; };
    h.onTrailChanged = [this] { ++trailChanges; };
    h.maybeStartTour = [this] { ++tours; };
    h.recomputeSearchResults = [this] { ++searches; };
    h.showToast = [this](const QString& t, CataloguePageHooks::Toast k) {
      const char* kind = k == CataloguePageHooks::Toast::error ? "error" : k == CataloguePageHooks::Toast::loading ? "loading" : "ok";
      log.push_back(std::string(kind) + ":" + t.toStdString());
    };
    h.dismissToast = [this] { ++dismissals; };
    h.showSyncResult = [this](SyncAction) { log.push_back("sync-result"); };
    h.later = [this](std::chrono::milliseconds d, std::function<void()> fn) { pending.emplace_back(d, std::move(fn)); };
    return h;
  }
  CatalogueNeighbours neighbours(bool accessLoaded = true) {
    CatalogueNeighbours n;
    n.requestUserAccess = [this](const std::string& id) { sent.push_back("access:" + id); };
    // The flag is captured by value and cannot change later, so with false both loads of the
    // invited-user test start a wait.
    n.userAccessLoaded = [accessLoaded] { return accessLoaded; };
    n.updateLedgerProperties = [this](const std::vector<PropertyModel>& l) { sent.push_back("ledger:" + std::to_string(l.size())); };
    n.requestPropertyCounts = [this](PropertyType t) { sent.push_back("counts:" + std::to_string(int(t))); };
    return n;
  }
  // Runs the reactions that are due after 100 ms, as the timer would.
  void advance(std::chrono::milliseconds by) {
    // The queue is emptied before anything runs, so a reaction may schedule another without
    // disturbing the loop. Entries run in the order they were queued, not by delay. One that is
    // not due goes back with the rest of its time: 100 ms becomes 1 ms after advance(99), and
    // advance(1) then runs it.
    auto due = std::move(pending);
    pending.clear();
    for (auto& [d, fn] : due) {
      if (d <= by) fn();
      else pending.emplace_back(d - by, std::move(fn));
    }
  }
};

const std::string kTag = "main_catalogue";

}  // namespace

TEST(CatalogueListener, OnlyItsOwnTagIsHandled) {
  FakePage page;
  CatalogueStateListener l(page.hooks(), page.neighbours(), {});
  l.onPropertyState(PropertiesLoaded{{siteNode("S")}, {}, "Properties Loaded", OperationType::read, false, "details-1"});
  l.onPropertyState(PropertyLoading{"Fetching Properties", OperationType::read, true, std::nullopt});
  l.onPropertyState(PropertyFailure{"boom", "property_details_parent_options"});
  page.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(page.applies, 0);
  EXPECT_FALSE(page.refreshing);
  EXPECT_TRUE(page.log.empty());
}

TEST(CatalogueListener, LoadingToastsAndTheLoadedReactions) {
  // The four states all set the busy mark and differ in the toast. A missing message gives none, a
  // read gives one if its flag is true, and a delete gives one even with the flag false.
  struct Case { PropertyLoading state; bool toast; };
  for (const auto& c : std::vector<Case>{{{std::nullopt, OperationType::read, false, kTag}, false},
                                         {{"Fetching Properties", OperationType::read, false, kTag}, false},
                                         {{"Fetching Properties", OperationType::read, true, kTag}, true},
                                         {{"Deleting Properties", OperationType::delete_, false, kTag}, true}}) {
    FakePage page;
    CatalogueStateListener l(page.hooks(), page.neighbours(), {});
    l.onPropertyState(c.state);
    EXPECT_TRUE(page.refreshing);
    EXPECT_EQ(page.log.size(), c.toast ? 1u : 0u) << c.state.message.value_or("-");
  }

  FakePage page;
  CatalogueStateListener l(page.hooks(), page.neighbours(), {});
  page.refreshing = true;
  l.onPropertyState(PropertiesLoaded{{siteNode("S"), siteNode("B", "S")}, {}, "Properties Loaded", OperationType::read, true, kTag});
  EXPECT_EQ(page.properties.size(), 2u);
  EXPECT_FALSE(page.refreshing);
  EXPECT_EQ(page.log, std::vector<std::string>{"ok:Properties Loaded"});
  // The whole list is compared, so order matters and an extra call fails: the ledger gets the two
  // nodes first, counts are asked for types 0 to 3, and a landlord causes no access request.
  EXPECT_EQ(page.sent, (std::vector<std::string>{"ledger:2", "counts:0", "counts:1", "counts:2", "counts:3"}));
  EXPECT_EQ(page.trailChanges, 1);
  EXPECT_EQ(page.tours, 1);
}

TEST(CatalogueListener, FlickerGuardKeepsTheListOnceThenAppliesTheLocalReload) {
  FakePage page;
  CatalogueStateListener l(page.hooks(), page.neighbours(), {});
  page.properties = {siteNode("S")};
  page.awaiting = true;
  // An empty remote answer during a pending Fetch must not blank a filled screen. The size of 1
  // also shows that applyProperties was not used, as it would have stored the empty list.
  l.onPropertyState(PropertiesLoaded{{}, {}, "Properties Loaded", OperationType::read, true, kTag});
  EXPECT_EQ(page.properties.size(), 1u);  // kept
  EXPECT_EQ(page.refreshAlls, 1);         // local reload instead
  EXPECT_FALSE(page.awaiting);            // disarmed by the remote answer
  // The local reload is applied even when it is empty, and starts nothing more.
  l.onPropertyState(PropertiesLoaded{{}, {}, "Properties Loaded", OperationType::read, false, kTag});
  EXPECT_TRUE(page.properties.empty());
  // Still 1: an empty local result that asked for another reload could go round without end.
  EXPECT_EQ(page.refreshAlls, 1);
  // Without a pending Fetch an empty local reload empties the screen at once.
  FakePage plain;
  CatalogueStateListener l2(plain.hooks(), plain.neighbours(), {});
  plain.properties = {siteNode("S")};
  l2.onPropertyState(PropertiesLoaded{{}, {}, "Properties Loaded", OperationType::read, false, kTag});
  EXPECT_TRUE(plain.properties.empty());
  EXPECT_EQ(plain.refreshAlls, 0);
}

TEST(CatalogueListener, InvitedUserWaitsForAccessThenSeesTheHeldToast) {
  FakePage page;
  page.landlord = false;
  CatalogueStateListener l(page.hooks(), page.neighbours(/*accessLoaded=*/false), {});
  l.onPropertyState(PropertiesLoaded{{siteNode("S")}, {}, "Properties Loaded", OperationType::read, true, kTag});
  EXPECT_TRUE(page.refreshing);  // busy until the grants arrive
  EXPECT_EQ(page.log, std::vector<std::string>{"loading:Fetching access rights..."});
  EXPECT_NE(std::find(page.sent.begin(), page.sent.end(), "access:u1"), page.sent.end());
  // The grants end the busy state at once, but the toast held back since the load comes 100 ms
  // later: at 99 ms the log has just the loading line, and one more millisecond adds the "ok"
  // line.
  l.onUserAccessSettled({std::set<std::string>{"S"}, {}});
  EXPECT_FALSE(page.refreshing);
  EXPECT_EQ(page.accessible, std::set<std::string>{"S"});
  page.advance(std::chrono::milliseconds(99));
  EXPECT_EQ(page.log.size(), 1u);
  page.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(page.log.back(), "ok:Properties Loaded");
  EXPECT_FALSE(l.pendingToast());

  // A failed grant read ends the next wait too, keeps the rights shown and tells why instead of "loaded".
  l.onPropertyState(PropertiesLoaded{{siteNode("S")}, {}, "Properties Loaded", OperationType::read, true, kTag});
  ASSERT_TRUE(page.refreshing);
  // Without an id set, `accessible` keeps S from the first round; the error text takes the place
  // of the held toast.
  l.onUserAccessSettled({std::nullopt, "grants unreadable"});
  EXPECT_FALSE(page.refreshing);
  EXPECT_EQ(page.accessible, std::set<std::string>{"S"});
  page.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(page.log.back(), "error:grants unreadable");
  EXPECT_FALSE(l.pendingToast());
}

TEST(CatalogueListener, OperationResultsWaitAndCheckThePage) {
  FakePage page;
  CatalogueStateListener l(page.hooks(), page.neighbours(), {});
  page.refreshing = true;
  l.onPropertyState(PropertyOperationSuccess{OperationType::delete_, "S", {}, {}, kTag});
  EXPECT_TRUE(page.log.empty());
  page.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(page.log, std::vector<std::string>{"ok:Property deleted"});
  EXPECT_FALSE(page.refreshing);
  EXPECT_EQ(std::count_if(page.sent.begin(), page.sent.end(), [](auto& s) { return s.rfind("counts:", 0) == 0; }), 4);

  l.onPropertyState(PropertyFailure{"disk full", kTag});
  // The page check happens when the reaction runs, not when it is queued: the failure arrives
  // while the page is shown, yet its toast is dropped and the log keeps just the delete line.
  page.shown = false;  // the page went away meanwhile
  page.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(page.log.size(), 1u);
}

TEST(CatalogueListener, SyncReactions) {
  FakePage page;
  CatalogueStateListener l(page.hooks(), page.neighbours(), {});
  l.onSyncState(SyncInProgress{});
  EXPECT_TRUE(page.refreshing);
  EXPECT_EQ(page.log, std::vector<std::string>{"loading:Syncing..."});
  l.onSyncState(SyncSucceeded{SyncAction::sync});
  page.advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(page.refreshing);
  EXPECT_EQ(page.log.back(), "sync-result");
  EXPECT_EQ(page.sent.back(), "access:u1");  // every role re-reads its grants
  // The toast is built from the outcome and the counts rather than the message: "Connectivity
  // unstable" does not appear in the expected text, while the two 2s do.
  l.onSyncState(SyncFailed{"Sync failed: Connectivity unstable.", SyncOutcome::unreachable, 2, 2, 0});
  page.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(page.log.back(), "error:Sync failed: the server could not be reached. 2 of 2 changes are still queued.");

  FakePage covered;
  // `shown` stays true here, so being on top is what decides: a covered page ignores the start of
  // a sync.
  covered.onTop = false;
  CatalogueStateListener l2(covered.hooks(), covered.neighbours(), {});
  l2.onSyncState(SyncInProgress{});
  EXPECT_FALSE(covered.refreshing);
  EXPECT_TRUE(covered.log.empty());
}

TEST(CatalogueListener, TrailAndFilterChangesOnlyWhenTheyDiffer) {
  FakePage page;
  CatalogueStateListener l(page.hooks(), page.neighbours(), {});
  l.onTrailState(BreadcrumbState::home());
  EXPECT_EQ(page.trailChanges, 0);
  BreadcrumbState deeper = BreadcrumbState::home();
  deeper.trail.push_back(breadcrumbFor(siteNode("S")));
  l.onTrailState(deeper);
  l.onTrailState(deeper);
  EXPECT_EQ(page.trailChanges, 1);
  l.onFilterState({false, false});
  l.onFilterState({false, true});
  // The second and third states each differ from the one before, yet one search is expected in
  // all, so not every filter change leads to a search.
  l.onFilterState({true, true});
  EXPECT_EQ(page.searches, 1);
  l.onLeasesSettled(/*propertiesLoading=*/true);
  page.refreshing = true;
  // Settled leases may end the busy mark only when no property load is running, as that load still
  // needs it.
  l.onLeasesSettled(true);
  EXPECT_TRUE(page.refreshing);  // properties still loading
  l.onLeasesSettled(false);
  EXPECT_FALSE(page.refreshing);
}
