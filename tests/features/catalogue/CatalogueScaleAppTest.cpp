/*
 * Checks that the catalogue stays workable with thousands of nodes: cards and headers are built as
 * they come into view, pages survive deletions and returns, and searches give way to newer ones.
 * Two tests work on a single part, a list view or the search runner, with lists built in memory.
 * The others go through ScaleWorld, which seeds a large portfolio in the repository and waits for
 * the page to hold it. Identity of widgets is compared by pointer and laziness by counts of built
 * tiles. Locale and theme are shared by the whole process, so tests that change them set them back
 * at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include "app/registry/ServiceRegistry.h"
#include "app/theme/AppTheme.h"
#include "core/data/models/Property.h"
#include "core/data/models/PropertyLog.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/widgets/LazyGrid.h"
#include "features/property/domain/HierarchyWalks.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/CatalogueSearchRunner.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/SearchResultsTree.h"
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"
#include "features/property/presentation/catalogue/widgets/UnresolvedExpenseCard.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

constexpr int kAnnexFloors = 300;  // of "Annex", three rooms each
// Expense i goes to room "r" + i, so the tower needs at least this many rooms; the default of 1500
// leaves 500 without one.
constexpr int kOpenExpenses = 1000;

// Pads to five digits so that the order of names equals the order of numbers: 7 gives "R00007",
// 10000 gives "R10000". The number may have at most five digits, as the padding length is unsigned
// and would wrap around.
std::string roomName(int i) {
  std::string digits = std::to_string(i);
  return "R" + std::string(5 - digits.size(), '0') + digits;
}

// Site "Sunrise" with "Tower" (one floor of `rooms` rooms) and "Annex" (three hundred small floors), and open
// expenses on the first rooms, in one transaction.
void seedLargePortfolio(DataRepository& data, const std::string& owner, int rooms) {
  const auto node = [&](const std::string& id, std::optional<std::string> parent, PropertyType type, const std::string& name) {
    Property p;
    p.propertyId = id;
    p.parentId = std::move(parent);
    p.userId = owner;
    p.propertyName = name;
    p.propertyType = type;
    return data.upsertLocalOnly(p).ok();
  };
  const auto written = data.localOnlyBatch([&]() -> VoidResult {
    // From here on `ok` guards the loops: after the first failed write no further row is tried.
    bool ok = node("S", std::nullopt, PropertyType::site, "Sunrise") && node("T", "S", PropertyType::building, "Tower") &&
              node("TF", "T", PropertyType::floor, "Ground Floor") && node("A", "S", PropertyType::building, "Annex");
    for (int i = 1; ok && i <= rooms; ++i) ok = node("r" + std::to_string(i), "TF", PropertyType::room, roomName(i));
    for (int f = 1; ok && f <= kAnnexFloors; ++f) {
      const std::string floor = "af" + std::to_string(f);
      // The suffix is "th" for each number, so the first floor is really named "1th Floor", the
      // name a test below opens.
      ok = node(floor, "A", PropertyType::floor, std::to_string(f) + "th Floor");
      // The names repeat from floor to floor while the ids, such as "af1-1", don't. One search for
      // "suite" thus finds 900 rooms under 300 parents.
      for (int r = 1; ok && r <= 3; ++r) ok = node(floor + "-" + std::to_string(r), floor, PropertyType::room, "Suite " + std::to_string(r));
    }
    for (int i = 1; ok && i <= kOpenExpenses; ++i) {
      PropertyLog log;
      log.logId = "log" + std::to_string(i);
      log.propertyId = "r" + std::to_string(i);
      log.userId = owner;
      log.logType = "expense";
      log.title = "Paint";
      log.amount = 10;
      log.createdAt = DateTime::utc(2026, 1, 1);
      ok = data.upsertLocalOnly(log).ok();
    }
    // Turns the flag into a failure of the batch, which the assertion below reads.
    if (!ok) return Failure::server("seed");
    return {};
  });
  ASSERT_TRUE(written.ok());
}

test::AppHarness::Options scaleOptions() {
  test::AppHarness::Options o;
  o.windowSize = {1000, 760};
  o.beforeStart = [](ServiceRegistry& r) {
    // The timings given are all zero here: these tests look at what is built and kept, not at how
    // a move plays.
    r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 0ms, 0ms, 0ms}));
  };
  return o;
}

struct ScaleWorld {
  explicit ScaleWorld(int towerRooms = 1500) : rooms(towerRooms) {}
  int rooms;
  test::AppHarness app{scaleOptions()};
  PropertyCataloguePage* page() const { return app.find<PropertyCataloguePage>(); }
  std::shared_ptr<DataRepository> data() { return app.registry().get<DataRepository>(); }
  // Four single nodes (the site, two buildings and the ground floor), the tower's rooms, and four
  // for each annex floor with its three rooms. With 1500 rooms that is 4 + 1500 + 1200 = 2704.
  std::size_t total() const { return std::size_t(4 + rooms + kAnnexFloors * 4); }

  // The rows are written past the page, so it may first load without them; the notification makes
  // it read again, and the wait ends only at the exact total. The limit is set high because of the
  // number of rows.
  bool start() {
    if (!app.start()) return false;
    app.passSplash();
    if (!app.signInAsLandlord()) return false;
    seedLargePortfolio(*data(), app.landlord().userId, rooms);
    NavigationService::instance().goToTab(1);
    if (!app.waitFor([&] { return page() && page()->hasLoaded(); })) return false;
    DataChangeNotifier::instance().notify(DataType::property);
    return app.waitFor([&] { return page()->allProperties().size() == total(); }, 30000);
  }
  // Opens the named node of the level shown and waits until its level is in place.
  bool open(const std::string& name) {
    // Must be read before the move, as the wait below looks for one level more than this. Don't
    // use this for a room: it opens a tab view and not a level.
    const int level = page()->currentLevel();
    PropertyListView* list = page()->levelPage(level);
    if (!list || !list->open(name)) return false;
    return app.waitFor([&] { return page()->currentLevel() == level + 1 && !page()->isNavigating() && page()->levelPage(level + 1); });
  }
  // The events are drained so that the tiles at the new position exist before the caller looks for
  // them.
  void scrollToEnd(QAbstractScrollArea* view) {
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    test::drainEvents();
  }
};

}  // namespace

// A level of ten thousand rooms makes the cards in view only, down to the last row; a reloaded list without a
// room on screen leaves the page where it was with the row gone; a language switch reads the cards in view anew.
TEST(CatalogueScale, ALevelOfTenThousandRoomsScrollsFollowsADeletionAndALanguageSwitchInPlace) {
  constexpr int kRooms = 10000;
  // The floor goes in first and the rooms name it as their parent, as the view lists the children
  // of "TF". The floor itself is not among the nodes counted below.
  const auto listOf = [](int rooms) {
    auto list = std::make_shared<std::vector<PropertyModel>>();
    PropertyModel floor;
    floor.propertyId = "TF";
    floor.propertyName = "Ground Floor";
    floor.propertyType = "floor";
    list->push_back(floor);
    for (int i = 1; i <= rooms; ++i) {
      PropertyModel room;
      room.propertyId = "r" + std::to_string(i);
      room.parentId = "TF";
      room.propertyName = roomName(i);
      room.propertyType = "room";
      list->push_back(room);
    }
    return list;
  };
  const auto inputsOf = [](const std::shared_ptr<std::vector<PropertyModel>>& list) {
    PropertyListInputs in;
    in.key = "level-1-TF";
    in.parentId = "TF";
    // A raw pointer into the list; the shared pointer on the next line keeps that list alive for
    // as long as the inputs are held. Without it the list would be freed when the caller's
    // temporary goes.
    in.allProperties = list.get();
    in.keepAlive = list;
    // The index and the descendants map are built from this same list, so the three always
    // describe the same nodes.
    in.tree = std::make_shared<const PropertyIndex>(*list);
    in.descendants = std::make_shared<const DescendantsMap>(buildDescendantsMap(*list));
    in.isLandlord = true;
    return in;
  };
  PropertyListView floor(inputsOf(listOf(kRooms)));
  // Lets Qt show and lay out the widget without putting a window on the screen; tiles depend on a
  // real size and a shown state.
  floor.setAttribute(Qt::WA_DontShowOnScreen);
  floor.resize(1000, 700);
  floor.show();
  test::drainEvents();
  ASSERT_EQ(floor.nodes().size(), std::size_t(kRooms));
  ASSERT_NE(floor.cardOf(roomName(1)), nullptr);
  // The bound is loose on purpose: it depends on tile size and columns, and only has to be far
  // below 10000.
  EXPECT_LT(floor.grid()->builtTileCount(), 100);

  QScrollBar* bar = floor.grid()->verticalScrollBar();
  bar->setValue(bar->maximum());
  test::drainEvents();
  EXPECT_NE(floor.cardOf(roomName(kRooms)), nullptr);
  // Cards that scroll out of view are let go, so the number built stays bounded at the end of the
  // list as well.
  EXPECT_EQ(floor.cardOf(roomName(1)), nullptr);
  EXPECT_LT(floor.grid()->builtTileCount(), 100);
  const int scrolled = bar->value();

  LazyGrid* grid = floor.grid();
  // One room fewer drops "R10000", the last one, which is on screen at this moment. The key and
  // parent stay the same, so the view should take it as an update of the same level.
  floor.setInputs(inputsOf(listOf(kRooms - 1)));
  test::drainEvents();
  EXPECT_EQ(floor.grid(), grid);
  EXPECT_EQ(floor.nodes().size(), std::size_t(kRooms - 1));
  EXPECT_EQ(floor.cardOf(roomName(kRooms)), nullptr);
  EXPECT_NE(floor.cardOf(roomName(kRooms - 1)), nullptr);
  // Losing a room can shorten the content and pull the maximum down, so a shift of up to 200 is
  // allowed; a jump back to the top would fail.
  EXPECT_GE(bar->value(), scrolled - 200);

  // A vacant room's button reads "Add Tenant" in the language of the moment.
  const auto footerOf = [&](const std::string& name) {
    PropertyCard* card = floor.cardOf(name);
    return card && card->footerButton() && card->footerButton()->labelView() ? card->footerButton()->labelView()->text()
                                                                             : QString();
  };
  EXPECT_EQ(footerOf(roomName(kRooms - 1)), translate("addTenant"));
  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  // The test asks for the new rows itself, as the view stands alone here without a catalogue page
  // around it.
  floor.remakeRows();
  test::drainEvents();
  // Proves that the language did change; otherwise the next check could pass with the English text
  // on both sides.
  EXPECT_NE(translate("addTenant"), QString("Add Tenant"));
  EXPECT_EQ(footerOf(roomName(kRooms - 1)), translate("addTenant"));
  EXPECT_EQ(floor.grid(), grid);
  // The locale controller is one instance for the process, so the tests that follow need English
  // back.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
}

// In the application: a room deleted while its level is on screen leaves every level's page in place.
TEST(CatalogueScaleApp, ADeletionWhileOnScreenKeepsThePages) {
  ScaleWorld w;
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.open("Sunrise"));
  ASSERT_TRUE(w.open("Tower"));
  ASSERT_TRUE(w.open("Ground Floor"));
  // Levels count from the root: root 0, "Sunrise" 1, "Tower" 2, "Ground Floor" 3.
  PropertyListView* floor = w.page()->levelPage(3);
  ASSERT_EQ(floor->nodes().size(), std::size_t(w.rooms));
  std::vector<PropertyListView*> before;
  for (int n = 0; n < 4; ++n) before.push_back(w.page()->levelPage(n));
  // Deleting takes the stored row itself, so it is fetched by id first; exactly one must match.
  auto rooms = w.data()->get<Property>({Condition::eq("propertyId", std::string("r1"))});
  ASSERT_TRUE(rooms.ok() && rooms.value().size() == 1u);
  ASSERT_TRUE(w.data()->deleteLocalOnly(rooms.value().front()).ok());
  // The deletion went to the repository directly; this is what tells the page to look again.
  DataChangeNotifier::instance().notify(DataType::property);
  ASSERT_TRUE(w.app.waitFor([&] { return floor->nodes().size() == std::size_t(w.rooms - 1); }, 10000));
  // The outer levels must keep their pages as well, though the reload concerns the whole tree.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(w.page()->levelPage(n), before[std::size_t(n)]) << "level " << n;
  EXPECT_EQ(floor->cardOf(roomName(1)), nullptr);
  // The neighbour is still built, so the missing card above is due to the deletion and not to an
  // emptied or scrolled grid.
  EXPECT_NE(floor->cardOf(roomName(2)), nullptr);
}

// Back to an outer level, or back from a unit's tab view with nothing changed, keeps the level pages made.
TEST(CatalogueScaleApp, ReturningToALevelKeepsWhatDidNotChange) {
  ScaleWorld w;
  ASSERT_TRUE(w.start());
  // The pointers are taken as each level opens and compared after the detour: a page made anew
  // would have another address.
  PropertyListView* root = w.page()->levelPage(0);
  ASSERT_TRUE(w.open("Sunrise"));
  PropertyListView* site = w.page()->levelPage(1);
  EXPECT_EQ(w.page()->levelPage(0), root);
  ASSERT_TRUE(w.open("Annex"));
  PropertyListView* annex = w.page()->levelPage(2);
  ASSERT_EQ(annex->nodes().size(), std::size_t(kAnnexFloors));

  ASSERT_TRUE(w.open("1th Floor"));
  // Called on the list directly, because open() of the world would wait for a level 4 that a room
  // never brings.
  ASSERT_TRUE(w.page()->levelPage(3)->open("Suite 1"));  // a room: its tab view
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() == "/tabview"; }));
  w.app.pop();
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() == "/home"; }));
  w.app.settle();
  EXPECT_EQ(w.page()->levelPage(0), root);
  EXPECT_EQ(w.page()->levelPage(1), site);
  EXPECT_EQ(w.page()->levelPage(2), annex);

  w.page()->navigateToLevel(1);
  // Level 1 is current again, but the test also waits for the page of level 2 to be gone: only the
  // levels up to the one shown keep their pages.
  ASSERT_TRUE(w.app.waitFor([&] { return !w.page()->isNavigating() && w.page()->levelPage(2) == nullptr; }));
  EXPECT_EQ(w.page()->currentLevel(), 1);
  EXPECT_EQ(w.page()->levelPage(0), root);
  EXPECT_EQ(w.page()->levelPage(1), site);
}

// A short search over the portfolio makes the headers and cards in view only; the last group's header is there
// at the end of the list. The unresolved-expenses list does the same with its thousands of rows.
TEST(CatalogueScaleApp, SearchGroupsAndTheUnresolvedExpensesAreMadeAsTheyScrollIntoView) {
  ScaleWorld w;
  ASSERT_TRUE(w.start());
  w.page()->searchController().setText("suite");
  // Both conditions are needed: an answer that is no longer pending and the tree that shows it.
  ASSERT_TRUE(w.app.waitFor([&] { return !w.page()->searchPending() && w.page()->searchTree(); }, 10000));
  EXPECT_EQ(w.page()->searchResults().size(), std::size_t(kAnnexFloors * 3));
  SearchResultsTree* tree = w.page()->searchTree();
  // One group per parent: the 900 suites sit under 300 floors, three to a floor.
  ASSERT_EQ(tree->groups().size(), std::size_t(kAnnexFloors));
  EXPECT_LT(tree->grid()->builtHeaderCount(), 10);
  ASSERT_NE(tree->grid()->headerAt(0), nullptr);
  EXPECT_EQ(tree->grid()->headerAt(0)->objectName().toStdString(), "group_" + tree->groups().front().key);
  w.scrollToEnd(tree->grid());
  const int last = kAnnexFloors - 1;
  ASSERT_NE(tree->grid()->headerAt(last), nullptr);
  EXPECT_EQ(tree->grid()->headerAt(last)->objectName().toStdString(), "group_" + tree->groups().back().key);
  // The first header is released at the far end, which keeps the number of headers small at any
  // position.
  EXPECT_EQ(tree->grid()->headerAt(0), nullptr);
  EXPECT_LT(tree->grid()->builtHeaderCount(), 10);
  // The search is ended, and its tree gone, before the expense list is asked for, so that the two
  // views don't mix.
  w.page()->searchController().setText("");
  ASSERT_TRUE(w.app.waitFor([&] { return !w.page()->searchPending() && !w.page()->searchTree(); }));

  auto filters = w.app.registry().get<CatalogueFilterHolder>();
  test::runTask(filters->toggleUnresolvedExpenseFilter(true));
  // The mode is set before the rows need be there, so the wait also asks for the finished query.
  ASSERT_TRUE(w.app.waitFor([&] {
    PropertyListView* l = w.page()->levelPage(0);
    return l && l->inputs().unresolvedExpensesMode && l->expenseQueryDone();
  }, 10000));
  PropertyListView* list = w.page()->levelPage(0);
  const auto& nodes = list->expenseNodes();
  // At least the seeded number, not an exact one: the point is that there are far more rows than
  // the 40 tiles allowed below.
  ASSERT_GE(nodes.size(), std::size_t(kOpenExpenses));
  EXPECT_LT(list->grid()->builtTileCount(), 40);
  w.scrollToEnd(list->grid());
  // Looked up by object name with the last node's id, which proves that the row built at the end
  // belongs to the end of the data.
  const QString lastRow = "unresolvedExpenseCard_" + QString::fromStdString(nodes.back().propertyId.value_or(""));
  auto* row = list->grid()->findChild<UnresolvedExpenseCard*>(lastRow);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->trail().back().toStdString(), nodes.back().propertyName);
  EXPECT_LT(list->grid()->builtTileCount(), 40);
  row->tap();  // a room: its tab view on the ledger tab
  EXPECT_TRUE(w.app.waitFor([&] { return w.app.path() == "/tabview"; }));
}

// The newest search wins: one asked before it never answers; keystrokes on one list share one index, and a
// released index is made again.
TEST(CatalogueSearchRunner, TheNewestRequestWinsAndTheIndexIsKeptUntilReleased) {
  auto nodes = std::make_shared<std::vector<PropertyModel>>();
  for (int i = 0; i < 2000; ++i) {
    PropertyModel p;
    p.propertyId = "n" + std::to_string(i);
    p.propertyName = "Room " + std::to_string(i);
    p.propertyType = "room";
    nodes->push_back(p);
  }
  const auto ask = [&](const std::string& text) {
    CatalogueSearchRequest r;
    r.nodes = nodes;
    r.listVersion = 1;
    // Requests share the same list and version, which is what lets the runner reuse its index
    // between them.
    r.text = text;
    return r;
  };
  CatalogueSearchRunner runner;
  std::vector<std::string> answered;
  std::size_t lastCount = 0;
  // The three are asked without the event loop running in between, so each newer one replaces the
  // one before it. The text is captured by value because the loop variable moves on before an
  // answer arrives.
  for (const char* text : {"room", "room 1", "room 19"})
    runner.run(ask(text), [&, text](CatalogueSearchAnswer a) {
      answered.push_back(text);
      lastCount = a.results.size();
    });
  ASSERT_TRUE(test::waitUntil([&] { return !runner.busy(); }));
  EXPECT_EQ(answered, std::vector<std::string>{"room 19"});
  EXPECT_EQ(lastCount, 111u);  // 19, 190..199, 1900..1999
  runner.run(ask("room 7"), [&](CatalogueSearchAnswer a) { lastCount = a.results.size(); });
  ASSERT_TRUE(test::waitUntil([&] { return !runner.busy(); }));
  // Again 1 + 10 + 100: 7, 70..79 and 700..799; numbers from 7000 on don't exist in a list of
  // 2000. A count equal to the last one is no proof of a new answer, but the build count below
  // shows that the index was shared.
  EXPECT_EQ(lastCount, 111u);
  EXPECT_EQ(runner.indexBuilds(), 1);

  runner.run(ask("room 8"), [&](CatalogueSearchAnswer) { answered.push_back("cancelled"); });
  // Cancelled and released right after asking: the callback must stay silent, and the index has to
  // go even with a request just made.
  runner.cancel();
  runner.release();
  ASSERT_TRUE(test::waitUntil([&] { return !runner.busy(); }));
  // The "room 7" callback adds nothing to the vector, so the last entry is still the one from the
  // first burst.
  EXPECT_EQ(answered.back(), "room 19");
  runner.run(ask("room 8"), [&](CatalogueSearchAnswer a) { lastCount = a.results.size(); });
  ASSERT_TRUE(test::waitUntil([&] { return !runner.busy(); }));
  EXPECT_EQ(runner.indexBuilds(), 2);
}

// The catalogue at a large portfolio, light and dark, English and Amharic, narrow and wide: a long level, a
// search's groups and the unresolved-expenses list (pictures to look at).
TEST(CatalogueScaleApp, RendersAtALargePortfolio) {
  ScaleWorld w;
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.open("Sunrise"));
  ASSERT_TRUE(w.open("Tower"));
  ASSERT_TRUE(w.open("Ground Floor"));
  auto filters = w.app.registry().get<CatalogueFilterHolder>();
  // The first drain lets pending changes start their animations, these are then run to their end,
  // and the second drain handles what they posted.
  const auto settle = [&] {
    test::drainEvents();
    test::settleAnimations(w.page());
    test::drainEvents();
  };
  // Two themes, two languages and two widths make eight looks, each with a picture of the long
  // level.
  for (const bool light : {true, false})
    for (const AppLocale locale : {AppLocale::en, AppLocale::am})
      for (const QSize size : {QSize(420, 760), QSize(1200, 760)}) {
        // The search and the expense list in two of the eight looks: light English wide, dark Amharic narrow.
        const bool lists = (light && locale == AppLocale::en && size.width() >= 600) ||
                           (!light && locale == AppLocale::am && size.width() < 600);
        test::runTask(LocaleController::instance().switchLocale(locale));
        applyTheme(*qApp, light);
        w.app.resize(size);
        settle();
        const QString suffix = QStringLiteral("-%1-%2-%3").arg(light ? "light" : "dark",
                                                                QString::fromLatin1(enumName(locale).data(), qsizetype(enumName(locale).size())),
                                                                size.width() < 600 ? "narrow" : "wide");
        // Only a failure to render is caught here; the pictures are not compared with stored ones.
        EXPECT_FALSE(test::renderToPng(w.page(), "catalogue-large-level" + suffix, pageBackgroundColor(), 1.0).isNull());
        if (!lists) continue;

        w.page()->searchController().setText("suite");
        ASSERT_TRUE(w.app.waitFor([&] { return !w.page()->searchPending() && w.page()->searchTree(); }, 10000));
        settle();
        EXPECT_FALSE(test::renderToPng(w.page(), "catalogue-large-search" + suffix, pageBackgroundColor(), 1.0).isNull());
        // The text must be cleared before the expense list is shown, or the search would carry
        // over into its picture and into the next look.
        w.page()->searchController().setText("");
        ASSERT_TRUE(w.app.waitFor([&] { return !w.page()->searchPending(); }));

        test::runTask(filters->toggleUnresolvedExpenseFilter(true));
        ASSERT_TRUE(w.app.waitFor([&] {
          // The filter applies to the level shown, here level 3, so the page of the current level
          // is the one to ask.
          PropertyListView* l = w.page()->levelPage(w.page()->currentLevel());
          return l && l->inputs().unresolvedExpensesMode && l->expenseQueryDone();
        }, 10000));
        settle();
        EXPECT_FALSE(test::renderToPng(w.page(), "catalogue-large-expenses" + suffix, pageBackgroundColor(), 1.0).isNull());
        // Switched off again so that the next look starts from the plain level.
        test::runTask(filters->toggleUnresolvedExpenseFilter(false));
        settle();
      }
  // Theme and locale outlive this test, so both go back to light and English.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}
