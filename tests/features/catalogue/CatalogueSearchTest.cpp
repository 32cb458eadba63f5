/*
 * Checks catalogue search as plain functions over a flat node list, then the two widgets used for
 * filtering. The search tests share one small property tree: runCatalogueSearch() filters it by
 * text, type and ledger, and groupSearchResults() splits nodes into keyed groups ordered by rank,
 * path and floor level. The sheet test taps on a working copy that reaches the shared holder at
 * apply(). The slider test drives the control by keyboard and mouse and reads the snapped values
 * back.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/ui/widgets/RangeSlider.h"
#include "features/property/domain/CatalogueSearch.h"
#include "features/property/presentation/catalogue/AdvancedFilterSheet.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

PropertyModel snode(const std::string& id, const std::string& type, std::optional<std::string> parent,
                    const std::string& name) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyType = type;
  p.parentId = std::move(parent);
  p.propertyName = name;
  return p;
}

// S "Sunrise" > B "Tower" > F0 "Ground Floor", F1 "1st Floor" > rooms; S2 "Hill" root; X "Lost" under a missing parent.
std::vector<PropertyModel> sportfolio() {
  // Positions matter: the grouping test reads S, R11 and X as nodes[0], nodes[4] and nodes[7]. F1
  // stands before F0 so that sorting by floor level gives a different order from the list.
  return {snode("S", "site", std::nullopt, "Sunrise"),    snode("B", "building", "S", "Tower"),
          snode("F1", "floor", "B", "1st Floor"),         snode("F0", "floor", "B", "Ground Floor"),
          snode("R11", "room", "F1", "Room 11"),          snode("R01", "room", "F0", "Room 1"),
          snode("S2", "site", std::nullopt, "Hill"),      snode("X", "room", "gone", "Lost room")};
}

std::vector<std::string> sids(const std::vector<PropertyModel>& list) {
  std::vector<std::string> out;
  for (const auto& n : list) out.push_back(*n.propertyId);
  return out;
}

}  // namespace

TEST(CatalogueSearch, RunMatchesAncestorsBlanksAndTheLedger) {
  const auto nodes = sportfolio();
  const auto defaults = defaultAdvancedFilters();
  const auto run = [&](const std::string& text, PropertySearchType type, const PropertyLedger* ledger = nullptr,
                       const AdvancedPropertyFilters* filters = nullptr) {
    // Null filters are replaced by the defaults, while a null ledger is passed on and stands for
    // one not loaded.
    return sids(runCatalogueSearch(nodes, {.text = text, .type = type, .filters = filters ? filters : &defaults, .ledger = ledger}));
  };
  EXPECT_TRUE(run("   ", PropertySearchType::all).empty());
  // A name matching the building returns it and everything below it, in list order.
  EXPECT_EQ(run("  TOWER ", PropertySearchType::propertyName), (std::vector<std::string>{"B", "F1", "F0", "R11", "R01"}));
  // Only "Room 11" holds two ones in a row; "1st Floor" and "Room 1" hold one each.
  EXPECT_EQ(run("11", PropertySearchType::all), (std::vector<std::string>{"R11"}));
  // Without the ledger no tenant matches, and the filters are not applied.
  PropertyLedger ledger;
  Tenant t;
  t.tenantId = "T";
  t.tenantFirstName = "Hana";
  ledger.tenants = {t};
  Contract c;
  c.tenantId = "T";
  c.propertyId = "R01";
  ledger.contracts = {c};
  EXPECT_TRUE(run("hana", PropertySearchType::tenantName).empty());
  EXPECT_EQ(run("hana", PropertySearchType::tenantName, &ledger), std::vector<std::string>{"R01"});
  AdvancedPropertyFilters rooms = defaults;
  rooms.propertyTypes = {"room"};
  EXPECT_EQ(run("", PropertySearchType::all, nullptr, &rooms), sids(nodes));  // ledger not loaded: not filtered
  // Blank text still gives results when a filter differs from the defaults. Type "room" keeps
  // three nodes in list order, X among them although its parent is not in the list.
  EXPECT_EQ(run("", PropertySearchType::all, &ledger, &rooms), (std::vector<std::string>{"R11", "R01", "X"}));
  // A loop in the parents ends the walk.
  std::vector<PropertyModel> loop{snode("A", "floor", "C", "a"), snode("C", "floor", "A", "c")};
  // The text matches neither node, so a climb through the parents goes from A to C and back to A,
  // where it must stop.
  EXPECT_TRUE(runCatalogueSearch(loop, {.text = "zzz", .type = PropertySearchType::all, .filters = &defaults}).empty());
}

TEST(CatalogueSearch, GroupsRankAndOrder) {
  const auto nodes = sportfolio();
  EXPECT_EQ(resultGroupKey(nodes[0], nodes), "root_General");
  // The key is the names from the root down to the parent, joined by "  >  ", then "_parent_" and
  // the parent's id. For X the names part is empty, as its parent is not in the list.
  EXPECT_EQ(resultGroupKey(nodes[4], nodes), "Sunrise  >  Tower  >  1st Floor_parent_F1");
  EXPECT_EQ(resultGroupKey(nodes[7], nodes), "_parent_gone");
  struct Case {
    std::string key;
    int rank;
  };
  // The rank follows the type of the node whose id ends the key: site 1, building 2, floor 3, room
  // 4, and 99 for an id not found. The names before it play no part, so "x" will do.
  for (const auto& c : std::vector<Case>{{"root_General", 0}, {"Sunrise_parent_S", 1}, {"Sunrise  >  Tower_parent_B", 2},
                                         {"x_parent_F0", 3}, {"x_parent_R11", 4}, {"_parent_gone", 99}})
    EXPECT_EQ(resultGroupRank(c.key, nodes), c.rank) << c.key;
  const auto groups = groupSearchResults(nodes, nodes);
  std::vector<std::string> keys;
  for (const auto& g : groups) keys.push_back(g.key);
  // Roots, then the site's group, the building's, then the floors by level (ground first), the lost one last.
  EXPECT_EQ(keys, (std::vector<std::string>{"root_General", "Sunrise_parent_S", "Sunrise  >  Tower_parent_B",
                                            "Sunrise  >  Tower  >  Ground Floor_parent_F0",
                                            "Sunrise  >  Tower  >  1st Floor_parent_F1", "_parent_gone"}));
  EXPECT_EQ(sids(groups[2].results), (std::vector<std::string>{"F0", "F1"}));  // by floor order
  EXPECT_TRUE(groups.back().chain.empty());
  // Both keys end in S and so share a rank, which leaves the path to decide.
  EXPECT_TRUE(compareResultGroups("A_parent_S", "A  >  B_parent_S", nodes));  // the shorter path first
}

TEST(AdvancedFilterSheet, TapRulesRangesAndApply) {
  auto holder = std::make_shared<CatalogueFilterHolder>();
  AdvancedFilterSheet sheet(holder);
  sheet.tapTasks(true);
  sheet.tapTasks(true);
  // A second tap on the chosen value clears it, while a tap on the other value replaces it, as the
  // next two taps show.
  EXPECT_EQ(sheet.working().unresolvedTasks, std::nullopt);
  sheet.tapTasks(true);
  sheet.tapTasks(false);
  EXPECT_EQ(sheet.working().unresolvedTasks, std::optional<bool>(false));
  sheet.tapTasks(false);
  sheet.tapDataConflict("doubleOccupied");
  sheet.tapDataConflict("doubleOccupied");
  EXPECT_EQ(sheet.working().doubleOccupied, std::nullopt);  // never false from the sheet
  EXPECT_FALSE(sheet.showsClearAll());
  EXPECT_EQ(sheet.rangeLine("propertyArea").toStdString(), "0 sqm - 10000 sqm");
  EXPECT_EQ(sheet.findChild<QWidget*>("clearRange_propertyArea"), nullptr);
  // By keyboard: the start thumb one step up.
  RangeSlider* area = sheet.slider("propertyArea");
  ASSERT_NE(area, nullptr);
  area->setFocusedThumb(0);
  QTest::keyClick(area, Qt::Key_Right);
  test::drainEvents();
  // One step is 100 here, so the start goes from 0 to 100 and the end stays.
  EXPECT_EQ(sheet.working().areaRange, (FilterRange{100, 10000}));
  EXPECT_NE(sheet.findChild<QWidget*>("clearRange_propertyArea"), nullptr);
  EXPECT_TRUE(sheet.showsClearAll());
  sheet.clearRange("propertyArea");
  EXPECT_EQ(sheet.working().areaRange, (FilterRange{0, 10000}));
  sheet.tapType("room");
  sheet.clearAll();
  EXPECT_EQ(sheet.working(), defaultAdvancedFilters());
  EXPECT_EQ(holder->state().advancedFilters, defaultAdvancedFilters());  // the holder waits for apply
  sheet.tapStatus(kVacant);
  // Up to here the holder still has the defaults; apply() hands it the working filters and turns
  // the search on.
  sheet.apply();
  test::drainEvents();
  EXPECT_EQ(holder->state().advancedFilters.occupancyStatuses, std::set<std::string>{kVacant});
  EXPECT_TRUE(holder->state().searchActive);
}

TEST(RangeSlider, SnapsNeverCrossesAndMirrors) {
  std::vector<std::pair<double, double>> seen;
  // Ten divisions over 0 to 10 make steps of 1, so 2.4 snaps to 2 and 7.6 to 8.
  RangeSlider s({.minimum = 0, .maximum = 10, .divisions = 10, .start = 2.4, .end = 7.6,
                 .onChanged = [&](double a, double b) { seen.emplace_back(a, b); }});
  s.resize(220, 40);
  EXPECT_EQ(s.start(), 2);
  EXPECT_EQ(s.end(), 8);
  s.setFocusedThumb(1);
  // Six presses bring the end from 8 to 2; the other three change nothing.
  for (int i = 0; i < 9; ++i) QTest::keyClick(&s, Qt::Key_Left);  // the end thumb stops at the start
  EXPECT_EQ(s.end(), 2);
  QTest::keyClick(&s, Qt::Key_PageUp);
  EXPECT_EQ(s.end(), 3);
  // A press takes the nearer thumb.
  QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(int(s.xOf(0)), 20));
  EXPECT_EQ(s.start(), 0);
  s.setLayoutDirection(Qt::RightToLeft);
  EXPECT_GT(s.xOf(0), s.xOf(10));
  s.setFocusedThumb(0);
  QTest::keyClick(&s, Qt::Key_Left);  // right to left: left is up
  EXPECT_EQ(s.start(), 1);
  EXPECT_FALSE(seen.empty());
}
