/*
 * Tests the logic behind moving through and filling the property tree, without any widgets.
 * Breadcrumb tests build trails from a node's loaded ancestors, cut them back through
 * BreadcrumbHolder and find the first crumb that no longer holds for a user. The descendants test
 * follows the same parent links downwards. Bulk form tests set names and counts on a BulkFormModel
 * and read back its rows, its summary and the request for its level, which is empty when there is
 * nothing valid to create.
 */
#include <gtest/gtest.h>

#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/BulkFormModel.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"
#include "features/property/domain/UnitOrdering.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

PropertyModel node(const std::string& id, const std::optional<std::string>& parent, const std::string& type,
                   const std::string& name = "") {
  PropertyModel p;
  p.propertyId = id;
  p.parentId = parent;
  p.propertyType = type;
  // Tests that do not care about the name get the id, which then shows up as the crumb's label.
  p.propertyName = name.empty() ? id : name;
  return p;
}

std::vector<std::string> ids(const std::vector<PropertyModel>& list) {
  std::vector<std::string> out;
  for (const auto& p : list) out.push_back(p.propertyId.value_or("?"));
  return out;
}

QStringList labels(const std::vector<Breadcrumb>& trail) {
  QStringList out;
  for (const auto& c : trail) out << c.label + " " + c.routePath;
  return out;
}

}  // namespace

TEST(BreadcrumbHolder, OperationsAndEveryStateDelivered) {
  BreadcrumbHolder h;
  int delivered = 0;
  auto sub = h.listen([&](const BreadcrumbState&) { ++delivered; });
  const auto s = node("S", std::nullopt, "site"), b = node("B", "S", "building");
  h.setBreadcrumbTrail({BreadcrumbState::home().trail[0], breadcrumbFor(s), breadcrumbFor(b)});
  // The route is that of the last crumb, here the building.
  EXPECT_EQ(h.state().currentRoute, "/floors");
  h.truncateTrail(5);  // outside: nothing
  h.truncateTrail(-1);
  EXPECT_EQ(h.state().trail.size(), 3u);
  h.truncateTrail(0);
  EXPECT_EQ(labels(h.state().trail), QStringList{"Home /home"});
  h.resetToHome();  // equal to the current state, still delivered
  // An empty trail falls back to home.
  h.setBreadcrumbTrail({});
  EXPECT_EQ(h.state().currentRoute, "/home");
  // Pending events run before the count is read. Four calls deliver: the first set, the cut to 0,
  // the reset and the empty set. The two cuts outside the range deliver nothing.
  test::drainEvents();
  EXPECT_EQ(delivered, 4);
}

TEST(CatalogueTrail, CrumbOfEachType) {
  struct Case { std::string type; QString route; };
  // The type is matched without regard to case, yet the argument keeps the spelling it came with.
  // Rooms and unknown types fall back to /home.
  for (const auto& c : std::vector<Case>{{"site", "/buildings"}, {"Building", "/floors"}, {"FLOOR", "/rooms"},
                                         {"room", "/home"}, {"garage", "/home"}}) {
    const Breadcrumb crumb = breadcrumbFor(node("n", std::nullopt, c.type, "Name"));
    EXPECT_EQ(crumb.routePath, c.route) << c.type;
    EXPECT_EQ(crumb.arguments.value("propertyType").toString().toStdString(), c.type);
    EXPECT_EQ(crumb.arguments.value("parentId").toString(), "n");
    EXPECT_EQ(crumb.arguments.value("title").toString(), "Name");
  }
}

TEST(CatalogueTrail, TrailWalksLoadedAncestorsAndEndsOnLoops) {
  // X and Y are each other's parent and L is its own, which gives a loop of two and a loop of one.
  const std::vector<PropertyModel> all{node("S", std::nullopt, "site"), node("B", "S", "building"),
                                       node("F", "B", "floor"), node("X", "Y", "floor"), node("Y", "X", "building"),
                                       node("L", "L", "floor")};
  EXPECT_EQ(labels(buildBreadcrumbTrail(all[2], all)),
            (QStringList{"Home /home", "S /buildings", "B /floors", "F /rooms"}));
  // A parent that is not loaded: the trail starts at the node.
  EXPECT_EQ(labels(buildBreadcrumbTrail(node("R", "gone", "room"), all)), (QStringList{"Home /home", "R /home"}));
  // Parent links that loop end the walk.
  EXPECT_EQ(labels(buildBreadcrumbTrail(all[3], all)), (QStringList{"Home /home", "Y /floors", "X /rooms"}));
  EXPECT_EQ(labels(buildBreadcrumbTrail(all[5], all)), (QStringList{"Home /home", "L /rooms"}));
}

TEST(CatalogueTrail, DescendantsMapOrderAndLoops) {
  const std::vector<PropertyModel> tree{node("S", std::nullopt, "site"), node("B", "S", "building"),
                                        node("F1", "B", "floor"), node("F2", "B", "floor"), node("R1", "F1", "room")};
  auto map = buildDescendantsMap(tree);
  // Nearest levels come first: R1 follows both floors, although its parent F1 stands before F2.
  EXPECT_EQ(ids(map["S"]), (std::vector<std::string>{"B", "F1", "F2", "R1"}));
  EXPECT_EQ(ids(map["B"]), (std::vector<std::string>{"F1", "F2", "R1"}));
  EXPECT_EQ(ids(map["F1"]), (std::vector<std::string>{"R1"}));
  // operator[] adds an empty list for an absent key, so a leaf may be missing from the map or
  // stored empty.
  EXPECT_TRUE(map["F2"].empty());
  EXPECT_TRUE(map["R1"].empty());

  const std::vector<PropertyModel> loop{node("A", "C", "site"), node("B", "A", "building"), node("C", "B", "floor")};
  map = buildDescendantsMap(loop);  // ends, and no node is below itself
  for (const auto& [id, below] : map)
    for (const auto& d : below) EXPECT_NE(d.propertyId, std::optional<std::string>(id));
}

TEST(CatalogueTrail, InvalidCrumbFollowsGrantsForMembersOnly) {
  const auto s = node("S", std::nullopt, "site"), b = node("B", "S", "building"), f = node("F", "B", "floor");
  const std::vector<Breadcrumb> trail{BreadcrumbState::home().trail[0], breadcrumbFor(s), breadcrumbFor(b), breadcrumbFor(f)};
  const std::vector<PropertyModel> onlySite{s};
  // Home is 0, S is 1 and B is 2. B is neither loaded nor granted, so the trail breaks there; F
  // behind it is not reported.
  EXPECT_EQ(firstInvalidCrumbIndex(onlySite, trail, false, {"S"}), 2);
  EXPECT_EQ(firstInvalidCrumbIndex(onlySite, trail, false, {"S", "B", "F"}), std::nullopt);  // still granted
  EXPECT_EQ(firstInvalidCrumbIndex(onlySite, trail, true, {"S", "B", "F"}), 2);             // landlord: loaded only
  EXPECT_EQ(firstInvalidCrumbIndex({s, b, f}, trail, true, {}), std::nullopt);
}

TEST(BulkForm, SiteDefaultsSummaryAndRequest) {
  BulkFormModel m(std::nullopt, PropertyType::site);
  // The building is not counted until it has a name: the total is 2 now, 3 with "Tower" and 4 once
  // a site is named too.
  EXPECT_EQ(m.summary()->total, 2);  // one floor, one room
  EXPECT_FALSE(m.request());         // no building name yet
  m.setBuildingName("   ");
  EXPECT_EQ(m.buildingNameError(), QString(kBuildingNameRequired));
  m.setBuildingName("  Tower  ");
  m.setSiteName("   ");
  EXPECT_EQ(m.summary()->total, 3);
  const auto r = std::get<CreateBuildingHierarchy>(*m.request());
  EXPECT_EQ(r.buildingName, "Tower");
  EXPECT_FALSE(r.siteName);  // blanks make no site
  EXPECT_EQ(r.source, std::optional<std::string>("main_catalogue"));
  m.setSiteName("Campus");
  EXPECT_EQ(std::get<CreateBuildingHierarchy>(*m.request()).siteName, std::optional<std::string>("Campus"));
  EXPECT_EQ(m.summary()->total, 4);
}

TEST(BulkForm, CustomRowsNamedAsCreatedAndKeptInStep) {
  BulkFormModel m(std::nullopt, PropertyType::site);
  m.setBuildingName("T");
  m.setFloors(3);
  // Five rows follow, deepest basement first; the ground floor is one of the three floors.
  m.setBasements(2);
  m.setEqual(false);
  std::vector<std::string> names;
  for (const auto& row : m.rows()) names.push_back(row.floorName);
  EXPECT_EQ(names, (std::vector<std::string>{"Basement 2", "Basement 1", "Ground Floor", "1st Floor", "2nd Floor"}));
  m.setRowCount(0, 7);
  // A count above 999 is cut to 999.
  m.setRowCount(4, 5000);
  EXPECT_EQ(m.counts().counts, (std::vector<std::int64_t>{7, 1, 1, 1, 999}));
  EXPECT_EQ(m.summary()->rooms, 7 + 1 + 1 + 1 + 999);
  m.setFloors(4);  // a count change in custom mode resets every row
  // Four floors and two basements make six rows, each back at one room.
  EXPECT_EQ(m.counts().counts, std::vector<std::int64_t>(6, 1));
  const auto r = std::get<CreateBuildingHierarchy>(*m.request());
  EXPECT_EQ(r.roomsPerFloor.size(), std::size_t(r.floorCount + r.basementCount));
}

TEST(BulkForm, BuildingRowsContinueFromExistingFloors) {
  BulkFormModel m("B", PropertyType::building,
                  {node("f0", "B", "floor", "Ground Floor"), node("f1", "B", "floor", "1st Floor"),
                   node("b1", "B", "floor", "Basement 1")});
  // Numbering goes on from the floors given: 1st Floor leads to 2nd and 3rd, Basement 1 to
  // Basement 2.
  m.setFloors(2);
  m.setBasements(1);
  std::vector<std::string> names;
  for (const auto& row : m.rows()) names.push_back(row.floorName);
  EXPECT_EQ(names, (std::vector<std::string>{"Basement 2", "2nd Floor", "3rd Floor"}));
  EXPECT_FALSE(m.summary()->site.size());
  // Three new floors with one room each; the existing building is not counted.
  EXPECT_EQ(m.summary()->total, 3 + 3);
  const auto r = std::get<CreateFloorsAndRooms>(*m.request());
  EXPECT_EQ(r.buildingId, "B");
}

TEST(BulkForm, FloorAndRoomLevels) {
  BulkFormModel floor("F", PropertyType::floor);
  // A floor takes at least one room, so 0 becomes 1.
  floor.setFloorRooms(0);
  EXPECT_EQ(floor.floorRooms(), 1);
  floor.setFloorRooms(12);
  EXPECT_FALSE(floor.summary());
  EXPECT_EQ(std::get<CreateMultipleRooms>(*floor.request()).roomCount, 12);
  // Nothing can be created below a room, so no request is made.
  EXPECT_FALSE(BulkFormModel("R", PropertyType::room).request());
}
