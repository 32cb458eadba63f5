/*
 * Drives the running application from the catalogue into a property's details page and back, and
 * checks what the return leaves on screen. ReturnWorld seeds a small tree, then moves in by names
 * and chips, as a user would. The tests keep raw pointers to level pages and a count of tree reads
 * from before the return, so that a rebuilt page shows as a different pointer and a repeated read
 * as a higher count. Its calls have an order: start() first, then open() from level to level, then
 * openDetails(), and tapChip() only with a details page up.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/navigation/NavigationService.h"
#include "features/details/presentation/details/PropertyDetailsPage.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/data/PropertyRepositoryImpl.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/LevelPager.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

test::AppHarness::Options returnOptions() {
  test::AppHarness::Options o;
  o.windowSize = {1000, 760};
  // The level moves animate as in use: the checks wait for them to end.
  o.beforeStart = [](ServiceRegistry& r) {
    // The last two durations stay above zero, so a test that checked right after a move could meet
    // it half done; quiet() exists for that.
    r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
  };
  return o;
}

// "Site 1" > "Building 1" (and "Building 2") > "Floor 1" > "Room 11", stored as a device holds them.
struct ReturnWorld {
  test::AppHarness app{returnOptions()};
  PropertyCataloguePage* page() const { return app.find<PropertyCataloguePage>(); }
  std::shared_ptr<DataRepository> data() { return app.registry().get<DataRepository>(); }
  // The read counter is on the implementation, not reached through the interface here, hence the
  // cast. It gives null if another implementation is registered, and the raw pointer is good only
  // as long as something else, such as the registry, owns the repository.
  PropertyRepositoryImpl* properties() {
    return dynamic_cast<PropertyRepositoryImpl*>(app.registry().get<PropertyRepository>().get());
  }
  // Hands out the shared pointer held by the bloc's state, so two calls can be compared by
  // identity. Null in any state but LedgerLoaded, an error included.
  std::shared_ptr<const LedgerData> ledger() {
    const auto* loaded = std::get_if<LedgerLoaded>(&app.providers().get<LedgerBloc>()->state());
    return loaded ? loaded->data : nullptr;
  }

  // Signing in comes before seeding because the nodes need the landlord's id as owner. The nodes
  // go straight into the repository, so the page is told by a notification afterwards; the wait
  // then ends at five nodes: one site, two buildings, one floor and one room.
  bool start() {
    if (!app.start()) return false;
    app.passSplash();
    if (!app.signInAsLandlord()) return false;
    const std::string owner = app.landlord().userId;
    const auto node = [&](const std::string& id, std::optional<std::string> parent, PropertyType type,
                          const std::string& name) {
      Property p;
      p.propertyId = id;
      p.parentId = std::move(parent);
      p.userId = owner;
      p.propertyName = name;
      p.propertyType = type;
      return data()->upsertLocalOnly(p).ok();
    };
    // Parents are written before their children, and the chain of && stops at the first write that
    // fails.
    if (!(node("s1", std::nullopt, PropertyType::site, "Site 1") && node("b1", "s1", PropertyType::building, "Building 1") &&
          node("b2", "s1", PropertyType::building, "Building 2") && node("f1", "b1", PropertyType::floor, "Floor 1") &&
          node("r11", "f1", PropertyType::room, "Room 11")))
      return false;
    NavigationService::instance().goToTab(1);
    if (!app.waitFor([&] { return page() && page()->hasLoaded(); })) return false;
    DataChangeNotifier::instance().notify(DataType::property);
    return app.waitFor([&] { return page()->allProperties().size() == 5 && quiet(); });
  }
  // Dereferences the page and its pager unchecked, so call it only once page() has been found.
  bool quiet() {
    return !page()->isNavigating() && !page()->isRefreshing() && !page()->pager()->isAnimating() && ledgerSettled();
  }
  // An error counts as settled too, so a wait ends instead of running out; ledger() is then null,
  // which the first test asserts against.
  bool ledgerSettled() {
    const auto& s = app.providers().get<LedgerBloc>()->state();
    return std::holds_alternative<LedgerLoaded>(s) || std::holds_alternative<LedgerError>(s);
  }
  bool open(const std::string& name) {
    // Read before the move, since the wait compares with it: opening "Site 1" from level 0 ends
    // when level 1 is current, at rest and has its page.
    const int level = page()->currentLevel();
    PropertyListView* list = page()->levelPage(level);
    if (!list || !list->open(name)) return false;
    return app.waitFor([&] { return page()->currentLevel() == level + 1 && quiet() && page()->levelPage(level + 1); });
  }
  // Null until a tab view is up and its page 0 is a details page, so it can be polled while the
  // route opens.
  PropertyDetailsPage* details() {
    auto* view = app.page<PropertyTabView>();
    return view ? dynamic_cast<PropertyDetailsPage*>(view->pageAt(0)) : nullptr;
  }
  // The details page of a node listed on the level shown, loaded.
  bool openDetails(const std::string& name) {
    // A name that isn't on the level opens nothing, and the failure shows only when the wait below
    // gives up.
    for (const auto& n : page()->levelPage(page()->currentLevel())->nodes())
      if (n.propertyName == name) page()->openPropertyTab(n, 0, true);
    return app.waitFor([&] {
      auto* d = details();
      return d && d->form().currentProperty && !d->form().isLoading;
    }) && app.settle();
  }
  // Sends a real mouse click, so the chip's own handling is tested too. It returns straight after
  // the click, as the navigation may take the chips away; false means that no chip bears the text.
  bool tapChip(const std::string& text) {
    for (auto* chip : details()->summary()->chipRow()->findChildren<InfoChip*>())
      if (chip->text().toStdString() == text) {
        QTest::mouseClick(chip, Qt::LeftButton);
        return true;
      }
    return false;
  }
};

}  // namespace

// Back to the catalogue from a details page, by an ancestor's chip or by going back: the level shown and the level
// the page reports are one, the outer levels are the pages made before, and with nothing changed meanwhile
// neither the tree nor the ledger is read again.
TEST(CatalogueReturnApp, ChipsAndBackShowOneLevelAndKeepWhatDidNotChange) {
  struct Case {
    const char* what;
    std::vector<std::string> path;  // opened from the root
    std::string details;            // whose details page, on the last level
    std::string chip;               // tapped there; none: back
    // Level 0 is the root, so a path of three names leads to level 3, and the building chip of
    // "Room 11" leads back to level 2.
    int level;                      // shown afterwards
  };
  const std::vector<Case> cases = {
      {"a room's site chip", {"Site 1", "Building 1", "Floor 1"}, "Room 11", "Site 1", 1},
      {"a room's building chip", {"Site 1", "Building 1", "Floor 1"}, "Room 11", "Building 1", 2},
      {"back from a room", {"Site 1", "Building 1", "Floor 1"}, "Room 11", "", 3},
      {"back from a building", {"Site 1"}, "Building 1", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new application for each case, so the read counts and pages of one can't leak into the
    // next.
    ReturnWorld w;
    ASSERT_TRUE(w.start());
    for (const auto& name : c.path) ASSERT_TRUE(w.open(name)) << name;
    std::vector<PropertyListView*> made;
    // Only the levels that should survive are recorded: for the site chip, level 1, these are the
    // root and the site's page. Deeper pages are expected to go.
    for (int n = 0; n <= c.level; ++n) made.push_back(w.page()->levelPage(n));
    ASSERT_TRUE(w.openDetails(c.details));
    // Taken once the details page has loaded, so that its own reads don't count against the
    // return.
    const int treeReads = w.properties()->localTreeReads();
    const auto ledger = w.ledger();
    ASSERT_NE(ledger, nullptr);

    if (c.chip.empty()) w.app.pop();
    else ASSERT_TRUE(w.tapChip(c.chip));
    ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() == "/home"; }));
    w.app.settle();
    ASSERT_TRUE(w.app.waitFor([&] { return w.quiet(); }));

    EXPECT_EQ(w.page()->currentLevel(), c.level);
    EXPECT_EQ(w.page()->pager()->page(), c.level);
    // The trail holds the root as well, so level 1 has two entries and level 3 has four.
    EXPECT_EQ(int(w.app.registry().get<BreadcrumbHolder>()->state().trail.size()), c.level + 1);
    EXPECT_EQ(w.page()->pager()->pages().size(), std::size_t(c.level + 1));
    for (int n = 0; n <= c.level; ++n) EXPECT_EQ(w.page()->levelPage(n), made[std::size_t(n)]) << "level " << n;
    EXPECT_EQ(w.properties()->localTreeReads(), treeReads);
    // Compares pointers, not contents: a reload giving equal data in a new object would still
    // fail.
    EXPECT_EQ(w.ledger(), ledger);

    // The level shown is the one that answers: one more level in, and back out by its crumb.
    if (c.level == 1) {
      // "Building 2" lies under "Site 1" and wasn't on the path before, so its page must be made
      // now. Going back waits until that page is gone, not just until the level number changes.
      ASSERT_TRUE(w.open("Building 2"));
      EXPECT_EQ(w.page()->currentLevel(), 2);
      w.page()->navigateToLevel(1);
      ASSERT_TRUE(w.app.waitFor([&] { return w.quiet() && w.page()->levelPage(2) == nullptr; }));
      EXPECT_EQ(w.page()->currentLevel(), 1);
    }
  }
}

// A change while the details page is up (a node added under the level) reaches the level on the way back, in place.
TEST(CatalogueReturnApp, AChangeWhileAwayReachesTheLevelInPlace) {
  ReturnWorld w;
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.open("Site 1"));
  PropertyListView* site = w.page()->levelPage(1);
  ASSERT_TRUE(w.openDetails("Building 1"));
  const int treeReads = w.properties()->localTreeReads();
  Property added;
  added.propertyId = "b3";
  added.parentId = "s1";
  added.userId = w.app.landlord().userId;
  added.propertyName = "Building 3";
  added.propertyType = PropertyType::building;
  // Unlike start(), the test sends no notification after this write; the level has to pick the
  // node up on the way back.
  ASSERT_TRUE(w.data()->upsertLocalOnly(added).ok());
  w.app.pop();
  // Three nodes are the two seeded buildings and the new one. The pointer from before the details
  // page is used here on purpose: the same view must have received the new list.
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() == "/home" && site->nodes().size() == 3u && w.quiet(); }));
  EXPECT_EQ(w.page()->levelPage(1), site);
  EXPECT_GT(w.properties()->localTreeReads(), treeReads);
  EXPECT_EQ(w.page()->currentLevel(), 1);
}
