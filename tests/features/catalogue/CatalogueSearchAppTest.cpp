/*
 * Tests searching and filtering in the catalogue through the real page: typed text, the filter
 * sheet, the grouped result tree, the unresolved-expenses mode and the texts after a language
 * switch. SearchWorld seeds seven nodes and offers type(), which waits for the search's answer
 * before a test looks at it. The filter holder is shared by the bar, the sheet and the page, so
 * the tests act on one of them and read the effect on another. Steps within a test build on the
 * state the last one left, so their order matters. The last test only renders pictures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/registry/ServiceRegistry.h"
#include "app/theme/AppTheme.h"
#include "core/data/models/Property.h"
#include "core/data/models/Tenant.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/widgets/LazyGrid.h"
#include "core/ui/widgets/RangeSlider.h"
#include "core/ui/cards/OptionChip.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/catalogue/AdvancedFilterSheet.h"
#include "features/property/presentation/catalogue/BreadcrumbBar.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/CatalogueSearchBar.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/SearchResultsTree.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

test::AppHarness::Options searchOptions() {
  test::AppHarness::Options o;
  o.beforeStart = [](ServiceRegistry& r) {
    r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
  };
  return o;
}

// Two sites; "Tower" with two floors of rooms under the first.
void seedPortfolio(DataRepository& data, const std::string& owner) {
  const auto put = [&](const std::string& id, std::optional<std::string> parent, PropertyType type, const std::string& name,
                       std::optional<double> beds = std::nullopt) {
    Property p;
    p.propertyId = id;
    p.parentId = std::move(parent);
    p.userId = owner;
    p.propertyName = name;
    p.propertyType = type;
    p.bedroomCount = beds;
    // A failed write is reported but doesn't stop the seeding; start() would then wait in vain for
    // seven nodes.
    EXPECT_TRUE(data.upsertLocalOnly(p));
  };
  put("S", std::nullopt, PropertyType::site, "Sunrise");
  put("H", std::nullopt, PropertyType::site, "Hillside");
  put("B", "S", PropertyType::building, "Tower");
  put("F0", "B", PropertyType::floor, "Ground Floor");
  put("F1", "B", PropertyType::floor, "1st Floor");
  put("R01", "F0", PropertyType::room, "Room 01", 2);
  put("R11", "F1", PropertyType::room, "Room 11", 3);
}

struct SearchWorld {
  test::AppHarness app{searchOptions()};
  PropertyCataloguePage* page() const { return app.find<PropertyCataloguePage>(); }
  std::shared_ptr<CatalogueFilterHolder> filters() { return app.registry().get<CatalogueFilterHolder>(); }
  // Seeding needs the landlord's id, so it follows the sign-in, and the notification makes a page
  // that has already loaded read the new rows.
  bool start() {
    if (!app.start()) return false;
    app.passSplash();
    if (!app.signInAsLandlord()) return false;
    seedPortfolio(*app.registry().get<DataRepository>(), app.landlord().userId);
    NavigationService::instance().goToTab(1);
    if (!app.waitFor([&] { return page() && page()->hasLoaded(); })) return false;
    DataChangeNotifier::instance().notify(DataType::property);
    // Two sites, one building, two floors and two rooms.
    return app.waitFor([&] { return page()->allProperties().size() == 7; });
  }
  // The search runs on its worker: the answer is on screen once nothing is pending.
  void type(const QString& text) {
    page()->searchController().setText(text);
    EXPECT_TRUE(app.waitFor([&] { return !page()->searchPending(); }));
    test::drainEvents();
  }
  // Sorted, so the tests can compare with a fixed list whatever order the nodes were loaded in. A
  // node without an id would show up as an empty string.
  std::vector<std::string> resultIds() const {
    std::vector<std::string> out;
    for (const auto& n : page()->searchResults()) out.push_back(n.propertyId.value_or(""));
    std::sort(out.begin(), out.end());  // the results keep the order of the loaded list
    return out;
  }
};

}  // namespace

// One long session on a single application: the type, text and filters set in one step are still
// there in the next unless the step clears them.
TEST(CatalogueSearchApp, TypingTypesTheSheetClearButtonsAndTheUnresolvedToggle) {
  SearchWorld w;
  ASSERT_TRUE(w.start());
  auto* page = w.page();
  auto* bar = page->searchBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->filterBadge().isEmpty());

  // A name that matches the building brings it and everything below, grouped under their parents.
  w.type("  TOW");
  EXPECT_TRUE(w.filters()->state().searchActive);
  EXPECT_EQ(w.resultIds(), (std::vector<std::string>{"B", "F0", "F1", "R01", "R11"}));  // sorted
  ASSERT_TRUE(w.app.waitFor([&] { return page->searchTree() != nullptr; }));
  const auto& groups = page->searchTree()->groups();
  // One group for each parent of a hit: "Sunrise" holds the tower, the tower its two floors, and
  // each floor its own room. A parent needn't be a hit itself, as "Sunrise" shows.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].key, "Sunrise_parent_S");
  EXPECT_EQ(groups[2].key, "Sunrise  >  Tower  >  Ground Floor_parent_F0");
  // The breadcrumb gives up its height while results are shown, as there is no single level to
  // name.
  EXPECT_EQ(page->breadcrumbBar()->targetHeight(), 0);

  // Another type: by bedrooms, "3" matches the one room with three.
  bar->chooseType(PropertySearchType::bedroomCount);
  test::drainEvents();
  w.type("3");
  // "Room 01" has two bedrooms and the other nodes have no count, so they drop out.
  EXPECT_EQ(w.resultIds(), std::vector<std::string>{"R11"});
  EXPECT_EQ(bar->hint(), translate("searchByBedroomCount") + "...");

  // Blanks only: back to the levels.
  w.type("   ");
  EXPECT_FALSE(w.filters()->state().searchActive);
  EXPECT_EQ(page->searchTree(), nullptr);
  // Back to the general search, or the names typed further down would be looked for among
  // bedrooms.
  bar->chooseType(PropertySearchType::all);

  // The sheet: a room-type chip and a bedroom range by keyboard, applied.
  bar->openAdvancedFilters();
  AdvancedFilterSheet* sheet = nullptr;
  // The sheet is looked for inside the topmost route and is null until that route is up, so the
  // wait also sets the pointer used below.
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* route = ModalRoute::topmost();
    sheet = route ? route->findChild<AdvancedFilterSheet*>() : nullptr;
    return sheet != nullptr;
  }));
  sheet->tapType("room");
  RangeSlider* beds = sheet->slider("bedroomCount");
  ASSERT_NE(beds, nullptr);
  beds->setFocus();
  beds->setFocusedThumb(0);
  // Thumb 0 is the lower end: three steps to the right take it from 0 to 3, while the upper end
  // stays at 10.
  for (int i = 0; i < 3; ++i) QTest::keyClick(beds, Qt::Key_Right);
  test::drainEvents();
  EXPECT_EQ(sheet->rangeLine("bedroomCount").toStdString(), "3 - 10");
  sheet->apply();
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  test::drainEvents();
  // The room type and the bedroom range count as one filter each. Together they leave only "Room
  // 11", as "Room 01" has fewer than three bedrooms.
  EXPECT_EQ(bar->filterBadge().toStdString(), "2");
  EXPECT_TRUE(bar->showsClearFilters());
  // The ledger is loaded by now (leases and the ledger load with the list): the filters apply.
  ASSERT_TRUE(w.app.waitFor([&] { return w.resultIds() == std::vector<std::string>{"R11"}; }));

  // Dismissing the sheet drops its edits.
  bar->openAdvancedFilters();
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* route = ModalRoute::topmost();
    sheet = route ? route->findChild<AdvancedFilterSheet*>() : nullptr;
    return sheet != nullptr;
  }));
  EXPECT_TRUE(sheet->showsClearAll());
  // Clears only the sheet's own copy; since the route is closed without apply(), the filters in
  // force and the badge stay as they were.
  sheet->clearAll();
  closeTopRoute(sheet);
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  EXPECT_EQ(bar->filterBadge().toStdString(), "2");

  // A header chip opens its level: the filters go, the trail ends at the node.
  ASSERT_TRUE(w.app.waitFor([&] { return page->searchTree() && page->searchTree()->groups().size() == 1; }));
  const auto& g = page->searchTree()->groups();
  ASSERT_EQ(g.size(), 1u);
  // The first number is the group, the second the place in its chain: 0 "Sunrise", 1 "Tower", 2
  // "1st Floor".
  page->searchTree()->openChainNode(0, 1);  // Sunrise > Tower > 1st Floor: "Tower"
  // Three entries: the root, "Sunrise" and "Tower".
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.registry().get<BreadcrumbHolder>()->state().trail.size() == 3; }));
  EXPECT_FALSE(w.filters()->state().searchActive);
  EXPECT_EQ(w.filters()->state().advancedFilters, defaultAdvancedFilters());
  EXPECT_TRUE(page->searchController().text().isEmpty());

  // A filter without matches shows the empty view; its button clears the filters, the text stays.
  w.type("zzz");
  ASSERT_TRUE(w.app.waitFor([&] { return page->searchTree() && page->searchTree()->findChild<TextView*>("noResultsText"); }));
  auto* message = page->searchTree()->findChild<TextView*>("noResultsText");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), translate("noSearchResults"));

  // The unresolved toggle leaves the search and shows the expense list; the text no longer matters there.
  w.type("");
  bar->toggleUnresolved();
  ASSERT_TRUE(w.app.waitFor([&] { return w.filters()->state().unresolvedExpensesMode; }));
  EXPECT_EQ(bar->unresolvedLabel(), translate("close"));
  // "sun" would match "Sunrise" in a normal search, so an empty result shows that the text is not
  // used in this mode.
  w.type("sun");
  EXPECT_TRUE(page->searchResults().empty());
  bar->toggleUnresolved();
  EXPECT_FALSE(w.filters()->state().unresolvedExpensesMode);
}

// Texts built into the filter sheet follow a language switch while it is open; a stored floor name reads
// the same, translated, on its card, in its search group's header and in the breadcrumb.
TEST(CatalogueSearchApp, TheSheetAndTheFloorNamesReadAmharicAfterASwitch) {
  SearchWorld w;
  ASSERT_TRUE(w.start());
  auto* page = w.page();
  page->searchBar()->openAdvancedFilters();
  AdvancedFilterSheet* sheet = nullptr;
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* route = ModalRoute::topmost();
    sheet = route ? route->findChild<AdvancedFilterSheet*>() : nullptr;
    return sheet != nullptr;
  }));
  // Switched with the sheet already built, so its texts have to be replaced in place.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  test::drainEvents();
  QStringList chips;
  for (auto* chip : sheet->findChildren<OptionChip*>()) chips << chip->labelText();
  // Both sides are checked: the translated label is there, and the bare key, which would point to
  // a text without translation, is not.
  for (const char* key : {"site", "vacant", "doubleOccupied", "noUnresolvedTasks"}) {
    EXPECT_TRUE(chips.contains(translate(key))) << key;
    EXPECT_FALSE(chips.contains(QString::fromUtf8(key))) << key;
  }
  EXPECT_FALSE(chips.contains("Site"));
  auto* area = sheet->findChild<TextView*>("rangeLine_propertyArea");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->text(), "0 " + translate("sqm") + " - 10000 " + translate("sqm"));
  closeTopRoute(sheet);
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() == nullptr; }));

  // The expected name is put together from the translation and the ordinal for 1, as the stored
  // name stays "1st Floor" in the repository.
  const QString floorName = translate("ordinalFloor", {localizedOrdinal(1)});
  // If both names were equal, the checks below couldn't tell a translated name from a stored one.
  ASSERT_NE(floorName, "1st Floor");
  w.type("Room 11");
  ASSERT_TRUE(w.app.waitFor([&] { return page->searchTree() && page->searchTree()->groups().size() == 1; }));
  QStringList shown;
  for (auto* text : page->searchTree()->findChildren<TextView*>()) shown << text->text();
  EXPECT_TRUE(shown.contains(floorName)) << shown.join(" | ").toStdString();
  EXPECT_FALSE(shown.contains("1st Floor"));

  // The search still goes by the stored English name, though the screen shows the translated one.
  // It finds the floor and, below it, its room.
  w.type("1st");
  ASSERT_TRUE(w.app.waitFor([&] { return page->searchTree() && w.resultIds() == std::vector<std::string>{"F1", "R11"}; }));
  test::drainEvents();
  auto* card = page->searchTree()->findChild<QWidget*>("search-F1");
  ASSERT_NE(card, nullptr);
  QStringList onCard;
  for (auto* text : card->findChildren<TextView*>()) onCard << text->text();
  EXPECT_TRUE(onCard.contains(floorName)) << onCard.join(" | ").toStdString();

  w.type("Room 11");
  ASSERT_TRUE(w.app.waitFor([&] { return page->searchTree() && page->searchTree()->groups().size() == 1; }));
  // Place 2 in the chain is the floor itself, so the trail has four entries with the root.
  page->searchTree()->openChainNode(0, 2);  // Sunrise > Tower > 1st Floor
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.registry().get<BreadcrumbHolder>()->state().trail.size() == 4; }));
  // The chips are waited for separately: the trail in the holder can be ready before the bar has
  // drawn it.
  ASSERT_TRUE(w.app.waitFor([&] { return page->breadcrumbBar()->bar()->chips().size() == 4; }));
  EXPECT_EQ(page->breadcrumbBar()->bar()->chips().back()->shownLabel(), floorName);
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
}

TEST(CatalogueSearchApp, RendersOfTheBarTheSheetTheTreeAndItsEmptyView) {
  SearchWorld w;
  ASSERT_TRUE(w.start());
  w.page()->resize(900, 700);
  const std::vector<std::pair<bool, AppLocale>> looks{
      {true, AppLocale::en}, {false, AppLocale::en}, {true, AppLocale::am}, {false, AppLocale::am}};
  // Takes one widget through the four looks and ends in light English, so each call starts from
  // the same state. The name gets a suffix such as "-dark-am", which keeps the pictures apart.
  const auto shoot = [&](QWidget* widget, const QString& name) {
    for (const auto& [light, locale] : looks) {
      test::runTask(LocaleController::instance().switchLocale(locale));
      applyTheme(*qApp, light);
      test::drainEvents();
      test::settleAnimations(widget);
      const QString suffix = QString("-%1-%2").arg(light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
      EXPECT_FALSE(test::renderToPng(widget, name + suffix, pageBackgroundColor(), 1.0).isNull());
    }
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
  };
  shoot(w.page()->searchBar(), "search-bar-idle");
  // The letter occurs in "Tower", both floors and both rooms, which fills the tree with several
  // groups.
  w.type("o");
  shoot(w.page(), "search-tree-groups");
  AdvancedPropertyFilters f = defaultAdvancedFilters();
  f.propertyTypes = {"room"};
  f.doubleOccupied = true;
  (void)w.filters()->applyAdvancedFilters(f);
  test::drainEvents();
  shoot(w.page()->searchBar(), "search-bar-active");
  // No seeded name contains this, so the tree shows its empty view, with the filters from above
  // still in force.
  w.type("zzz");
  shoot(w.page(), "search-tree-empty");
  // Built directly on the filter holder, without a route or the search bar, so it needs its own
  // size and is kept off the screen. Declared after the world, it is destroyed before the
  // application it uses.
  AdvancedFilterSheet sheet(w.filters());
  sheet.resize(520, 900);
  sheet.setAttribute(Qt::WA_DontShowOnScreen);
  sheet.show();
  shoot(&sheet, "search-filter-sheet");
}
