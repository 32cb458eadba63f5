/*
 * Checks the rules that decide a property's occupancy, its room totals and whether it matches a
 * search, all as plain functions without widgets. Each test takes a small tree of nodes and lays a
 * ledger of contracts and tenants over it. The rules look both up to the parents and down to the
 * descendants, so most tests also feed in a parent chain that loops, which has to end.
 */
#include <gtest/gtest.h>

#include "features/property/domain/PropertyFilter.h"

using namespace tenvora;

namespace {

// Bedrooms and bathrooms stay unset unless given. That matters for the room counts, where a node's
// own number stops the sum from going further down.
PropertyModel fnode(const std::string& id, const std::string& type, std::optional<std::string> parent = std::nullopt,
                   std::optional<double> beds = std::nullopt, std::optional<double> baths = std::nullopt) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyType = type;
  p.propertyName = id;
  p.parentId = std::move(parent);
  p.bedroomCount = beds;
  p.bathroomCount = baths;
  return p;
}

// A closed contract is one with an end date in the past; there is no separate flag for it.
Contract fcontract(const std::string& property, std::optional<std::string> tenant, bool open = true) {
  Contract c;
  c.propertyId = property;
  c.tenantId = std::move(tenant);
  if (!open) c.contractEndedOn = DateTime::local(2024, 1, 1);
  return c;
}

// The property is where the tenant is assigned, which is independent of any contract. Without one
// the tenant is known but lives nowhere.
Tenant ftenant(const std::string& id, std::optional<std::string> property, const std::string& first = "Abebe",
              std::optional<std::string> last = "Kebede") {
  Tenant t;
  t.tenantId = id;
  t.propertyId = std::move(property);
  t.tenantFirstName = first;
  t.tenantLastName = std::move(last);
  return t;
}

// S > B > F1 (R1, R2), F2
std::vector<PropertyModel> fportfolio() {
  // The tests pick nodes by position: 0 is S, 1 is B, 2 is F1, 3 is F2, 4 is R1 and 5 is R2. R1
  // has 2 bedrooms and R2 has 1, with one bathroom each.
  return {fnode("S", "site"), fnode("B", "building", "S"), fnode("F1", "floor", "B"), fnode("F2", "floor", "B"),
          fnode("R1", "room", "F1", 2, 1), fnode("R2", "room", "F1", 1, 1)};
}

}  // namespace

TEST(PropertyFilter, DescendantsInGroupOrderAndLoopsEnd) {
  const auto nodes = fportfolio();
  std::vector<std::string> ids;
  // Both floors come before the rooms. Going down branch by branch would give F1, R1, R2, F2
  // instead.
  for (const auto& d : descendantsOf(nodes[1], nodes)) ids.push_back(*d.propertyId);
  EXPECT_EQ(ids, (std::vector<std::string>{"F1", "F2", "R1", "R2"}));
  // A loop: A's parent is C, C's parent is A.
  const std::vector<PropertyModel> loop{fnode("A", "floor", "C"), fnode("C", "room", "A")};
  // From A the walk finds C and then meets A again, which is not added a second time.
  EXPECT_EQ(descendantsOf(loop[0], loop).size(), 1u);
  // The root S has no parent either, so a missing id must not be matched with a missing parent.
  EXPECT_TRUE(descendantsOf(PropertyModel{}, nodes).empty());
}

TEST(PropertyFilter, OccupancyStatusByStep) {
  const auto nodes = fportfolio();
  struct Case {
    const char* what;
    std::string nodeId;
    // The contracts come first in the braces of a ledger, the tenants second.
    PropertyLedger ledger;
    std::string status;
    bool ownContract;
  };
  // The node itself is looked at before its relatives. A tenant assigned to it who has no contract
  // there makes it pending, even beside another tenant's open contract. With nobody assigned, an
  // open contract that has a tenant id is enough for rented. Otherwise a contract or tenant above
  // or below counts as rented too, but ownContract stays false because it is not on the node.
  const std::vector<Case> cases{
      {"nothing", "R1", {}, kVacant, false},
      {"own contract", "R1", {{fcontract("R1", "t1")}, {ftenant("t1", "R1")}}, kRentedSp, true},
      {"tenant, no contract", "R1", {{}, {ftenant("t1", "R1")}}, kPending, false},
      {"tenant, contract of another", "R1", {{fcontract("R1", "t2")}, {ftenant("t1", "R1"), ftenant("t2", std::nullopt)}}, kPending, false},
      {"contract without an assigned tenant", "R1", {{fcontract("R1", "t9")}, {}}, kRentedSp, true},
      {"ended contract", "R1", {{fcontract("R1", "t1", false)}, {}}, kVacant, false},
      {"contract without tenant id", "R1", {{fcontract("R1", std::nullopt)}, {}}, kVacant, false},
      {"through the building", "R2", {{fcontract("B", "t1")}, {}}, kRentedSp, false},
      {"through a room below", "F1", {{fcontract("R2", "t1")}, {}}, kRentedSp, false},
      {"tenant assigned below", "B", {{}, {ftenant("t1", "R1")}}, kRentedSp, false},
  };
  for (const auto& c : cases) {
    // Stays null if no node has the id and is dereferenced below, so a case may only name nodes of
    // the portfolio.
    const PropertyModel* n = nullptr;
    for (const auto& x : nodes)
      if (x.propertyId == c.nodeId) n = &x;
    EXPECT_EQ(occupancyStatus(*n, c.ledger, nodes), c.status) << c.what;
    EXPECT_EQ(hasOwnTenantContract(*n, c.ledger), c.ownContract) << c.what;
  }
  EXPECT_EQ(occupancyStatus(PropertyModel{}, {}, nodes), kVacant);
  // A parent chain that loops ends the walk up.
  const std::vector<PropertyModel> loop{fnode("A", "floor", "C"), fnode("C", "room", "A")};
  EXPECT_EQ(occupancyStatus(loop[0], {}, loop), kVacant);
}

TEST(PropertyFilter, PartialOccupancy) {
  const auto nodes = fportfolio();
  const PropertyModel& f1 = nodes[2];
  // One of the two rooms under F1 is let, which is partial. With both let, or none, it is not.
  EXPECT_TRUE(isPartiallyOccupied(f1, {{fcontract("R1", "t1")}, {}}, nodes));
  EXPECT_FALSE(isPartiallyOccupied(f1, {{fcontract("R1", "t1"), fcontract("R2", "t2")}, {}}, nodes));
  EXPECT_FALSE(isPartiallyOccupied(f1, {}, nodes));
  const std::vector<PropertyModel> single{fnode("F", "floor"), fnode("R", "room", "F")};
  EXPECT_FALSE(isPartiallyOccupied(single[0], {{fcontract("R", "t1")}, {}}, single));  // one descendant never is
}

TEST(PropertyFilter, RoomCounts) {
  auto nodes = fportfolio();
  // The bathrooms come first in the pair: 1 + 1 = 2, then the bedrooms 2 + 1 = 3.
  EXPECT_EQ(roomCountsOf(nodes[2], nodes), (RoomCounts{2, 3}));  // F1: (1,2) + (1,1)
  EXPECT_EQ(roomCountsOf(nodes[1], nodes), (RoomCounts{2, 3}));  // B sums through F1
  EXPECT_EQ(roomCountsOf(nodes[0], nodes), (RoomCounts{0, 0}));  // a site never sums
  EXPECT_EQ(roomCountsOf(nodes[3], nodes), (RoomCounts{0, 0}));  // F2: nothing below
  nodes[1].bedroomCount = 4;  // own counts stop the descent
  // Only the bedrooms are set on B, yet the bathrooms of the rooms below are no longer summed and
  // stay 0.
  EXPECT_EQ(roomCountsOf(nodes[1], nodes), (RoomCounts{0, 4}));
  PropertyModel noId = nodes[2];
  noId.propertyId.reset();
  EXPECT_EQ(roomCountsOf(noId, nodes), (RoomCounts{0, 0}));
  const std::vector<PropertyModel> loop{fnode("A", "floor", "C"), fnode("C", "floor", "A")};
  EXPECT_EQ(roomCountsOf(loop[0], loop), (RoomCounts{0, 0}));
}

TEST(PropertyFilter, OrphanLease) {
  const auto nodes = fportfolio();
  struct Case {
    const char* what;
    PropertyLedger ledger;
    bool orphan;
  };
  // The check starts at B and covers the rooms below it, so the contract on X is out of its range.
  // An open contract is an orphan when its tenant id is missing, empty or not among the tenants.
  // An ended one is not looked at.
  const std::vector<Case> cases{
      {"tenant known", {{fcontract("R1", "t1")}, {ftenant("t1", "R1")}}, false},
      {"tenant unknown", {{fcontract("R1", "t9")}, {ftenant("t1", "R1")}}, true},
      {"no tenant id", {{fcontract("R2", std::nullopt)}, {}}, true},
      {"empty tenant id", {{fcontract("R2", std::string())}, {}}, true},
      {"ended, unknown tenant", {{fcontract("R1", "t9", false)}, {}}, false},
      {"elsewhere", {{fcontract("X", "t9")}, {}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasOrphanLease(nodes[1], c.ledger, nodes), c.orphan) << c.what;
}

TEST(PropertyFilter, NumberTextAndSearch) {
  const std::vector<std::pair<std::optional<double>, std::string>> numbers{
      {2.0, "2.0"}, {120.0, "120.0"}, {1.5, "1.5"}, {0.25, "0.25"}, {0.1, "0.1"}, {std::nullopt, ""}, {-3.0, "-3.0"}};
  // A whole number keeps its ".0" and a missing one gives empty text. The searches below run on
  // this text.
  for (const auto& [v, text] : numbers) EXPECT_EQ(numberText(v), text);

  auto room = fnode("R1", "room", "F1", 12, 1);
  // Capitals beyond ASCII: the query "suite àb" only matches if À is lowered as well.
  room.propertyName = "Suite ÀB";
  room.owners = std::vector<PropertyOwner>{{.id = "o1", .name = "ALMAZ TESFAYE"}};
  room.propertyArea = 45.5;
  // A tenant's name is searched through the open contract on the room, so only t1 can be found
  // from R1.
  const std::vector<Contract> contracts{fcontract("R1", "t1"), fcontract("R2", "t2", false)};
  const std::vector<Tenant> tenants{ftenant("t1", "R1", "Sara", std::nullopt), ftenant("t2", "R2", "Hana", "Bekele")};
  struct Case {
    std::string query;
    PropertySearchType type;
    bool match;
  };
  // Numbers match on any part of their text, which is why "2" and "2.0" both find the 12 bedrooms.
  // An empty query matches, and a query for one field ignores the others: 45.5 is found as an area
  // but not as a name.
  const std::vector<Case> cases{
      {"suite àb", PropertySearchType::propertyName, true},
      {"almaz", PropertySearchType::ownerName, true},
      {"sara ", PropertySearchType::tenantName, true},  // first name, one blank, no last name
      {"hana", PropertySearchType::tenantName, false},   // her contract is ended and on another room
      {"2", PropertySearchType::bedroomCount, true},     // "12.0"
      {"2.0", PropertySearchType::bedroomCount, true},
      {"1.0", PropertySearchType::bathroomCount, true},
      {"45.5", PropertySearchType::propertyArea, true},
      {"45.5", PropertySearchType::propertyName, false},
      {"", PropertySearchType::propertyName, true},
      {"sara", PropertySearchType::all, true},
      {"zzz", PropertySearchType::all, false},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesSearch(room, c.query, c.type, tenants, contracts), c.match) << c.query;
}

TEST(PropertyFilter, AncestorMatchWalksUpForTextTypesOnly) {
  auto nodes = fportfolio();
  nodes[1].propertyName = "Tower";
  nodes[1].propertyArea = 500;
  // R1 does not match itself; the hit comes two levels up, from R1 through F1 to B.
  EXPECT_TRUE(matchesSearchOrAncestor(nodes, {}, nodes[4], "tow", PropertySearchType::propertyName, {}));
  EXPECT_FALSE(matchesSearchOrAncestor(nodes, {}, nodes[4], "500", PropertySearchType::propertyArea, {}));
  // S lies above the tower, and the search goes up only, so a match below does not count.
  EXPECT_FALSE(matchesSearchOrAncestor(nodes, {}, nodes[0], "tow", PropertySearchType::propertyName, {}));
  std::vector<PropertyModel> loop{fnode("A", "floor", "C"), fnode("C", "room", "A")};
  EXPECT_FALSE(matchesSearchOrAncestor(loop, {}, loop[0], "zzz", PropertySearchType::all, {}));
}
