#include <gtest/gtest.h>

#include "features/property/domain/GeneratePropertyNodes.h"
#include "tests/features/property/PropertyFixtures.h"

using namespace tenvora;
using test::nodeOf;

namespace {
// "type name <- parent" per node, which shows names, types and temporary keys at once.
std::vector<std::string> shape(const Result<std::vector<PropertyModel>>& nodes) {
  EXPECT_TRUE(nodes.ok()) << (nodes.ok() ? "" : nodes.failure().message);
  std::vector<std::string> out;
  if (!nodes.ok()) return out;
  for (const auto& n : nodes.value())
    out.push_back(n.propertyType.value_or("?") + " " + n.propertyName + " <- " + n.parentId.value_or("-"));
  return out;
}
Result<std::vector<PropertyModel>> generate(const BulkCreationRequest& r, std::vector<PropertyModel> floors = {},
                                            std::vector<PropertyModel> rooms = {},
                                            std::optional<PropertyModel> floor = std::nullopt) {
  return generatePropertyNodes(r, floors, rooms, floor);
}
}  // namespace

TEST(GenerateBuilding, SiteBuildingBasementsAndFloorsWithTemporaryKeys) {
  CreateBuildingHierarchy r{std::nullopt, "Sunrise", "Block A", 2, 1, {2, 3, 1}, "main_catalogue"};
  EXPECT_EQ(shape(generate(r)),
            (std::vector<std::string>{"site Sunrise <- -", "building Block A <- Sunrise",
                                      "floor Basement 1 <- Sunrise_Block A", "room B101 <- Sunrise_Block A_Basement 1",
                                      "room B102 <- Sunrise_Block A_Basement 1", "floor Ground Floor <- Sunrise_Block A",
                                      "room 001 <- Sunrise_Block A_Ground Floor", "room 002 <- Sunrise_Block A_Ground Floor",
                                      "room 003 <- Sunrise_Block A_Ground Floor", "floor 1st Floor <- Sunrise_Block A",
                                      "room 101 <- Sunrise_Block A_1st Floor"}));
  r.siteName = "";
  EXPECT_EQ(shape(generate(r))[0], "building Block A <- -");
  EXPECT_EQ(shape(generate(r))[1], "floor Basement 1 <- Block A");
  r.parentId = "site-id";
  r.siteName = "Ignored";
  EXPECT_EQ(shape(generate(r))[0], "building Block A <- site-id");
  EXPECT_EQ(shape(generate(r))[1], "floor Basement 1 <- site-id_Block A");
  const auto onlyGround = shape(generate(CreateBuildingHierarchy{std::nullopt, std::nullopt, "B", 1, 0, {1}, {}}));
  EXPECT_EQ(onlyGround, (std::vector<std::string>{"building B <- -", "floor Ground Floor <- B", "room 001 <- B_Ground Floor"}));
}

TEST(GenerateBuilding, BasementsRunDeepestFirst) {
  const auto nodes = shape(generate(CreateBuildingHierarchy{std::nullopt, std::nullopt, "T", 0, 3, {1, 1, 1}, {}}));
  EXPECT_EQ(nodes, (std::vector<std::string>{"building T <- -", "floor Basement 3 <- T", "room B301 <- T_Basement 3",
                                             "floor Basement 2 <- T", "room B201 <- T_Basement 2",
                                             "floor Basement 1 <- T", "room B101 <- T_Basement 1"}));
}

TEST(GenerateBulk, CountsThatDisagreeWithTheRoomListFail) {
  const std::vector<BulkCreationRequest> bad{
      CreateBuildingHierarchy{std::nullopt, std::nullopt, "B", 2, 0, {1, 1, 1}, {}},
      CreateBuildingHierarchy{std::nullopt, std::nullopt, "B", -1, 2, {1}, {}},
      CreateFloorsAndRooms{"b", 1, 1, {1}, {}},
      CreateFloorsAndRooms{"b", 3, -1, {1, 1}, {}}};
  for (const auto& r : bad) {
    auto nodes = generate(r);
    ASSERT_FALSE(nodes.ok());
    EXPECT_EQ(nodes.failure().message, kRoomsPerFloorMismatch);
  }
}

TEST(GenerateFloors, ContinueBelowAndAboveTheExistingOnes) {
  const std::vector<PropertyModel> existing{nodeOf("f0", "Ground Floor", "floor", "b"),
                                            nodeOf("f1", "1st Floor", "floor", "b"),
                                            nodeOf("f-1", "Basement 1", "floor", "b")};
  const auto nodes = shape(generate(CreateFloorsAndRooms{"b", 2, 2, {4, 5, 2, 3}, {}}, existing));
  std::vector<std::string> expected{"floor Basement 2 <- b"};
  for (int i = 1; i <= 4; ++i) expected.push_back("room B20" + std::to_string(i) + " <- b_Basement 2");
  expected.push_back("floor Basement 3 <- b");
  for (int i = 1; i <= 5; ++i) expected.push_back("room B30" + std::to_string(i) + " <- b_Basement 3");
  expected.insert(expected.end(), {"floor 2nd Floor <- b", "room 201 <- b_2nd Floor", "room 202 <- b_2nd Floor",
                                   "floor 3rd Floor <- b", "room 301 <- b_3rd Floor", "room 302 <- b_3rd Floor",
                                   "room 303 <- b_3rd Floor"});
  EXPECT_EQ(nodes, expected);
}

TEST(GenerateFloors, NewFloorsStartAtGroundUnlessARecognisedFloorIsHigher) {
  struct Case {
    std::vector<std::string> existing;
    std::vector<std::string> newFloors;
  };
  const std::vector<Case> cases{
      {{}, {"Ground Floor", "1st Floor"}},
      {{"Basement 1", "B2"}, {"Ground Floor", "1st Floor"}},
      // An unnamed level says nothing of the height: not "1000th Floor".
      {{"Mezzanine"}, {"Ground Floor", "1st Floor"}},
      {{"Ground Floor", "Mezzanine", "Roof"}, {"1st Floor", "2nd Floor"}},
      {{"999th Floor"}, {"1000th Floor", "1001st Floor"}},
      {{"9223372036854775807th Floor"}, {"9223372036854775808th Floor", "9223372036854775809th Floor"}}};
  for (const auto& c : cases) {
    std::vector<PropertyModel> existing;
    for (const auto& name : c.existing) existing.push_back(nodeOf(name, name, "floor", "b"));
    auto nodes = generate(CreateFloorsAndRooms{"b", 2, 0, {0, 1}, {}}, existing);
    ASSERT_TRUE(nodes.ok());
    std::vector<std::string> floors;
    for (const auto& n : nodes.value())
      if (n.propertyType == "floor") floors.push_back(n.propertyName);
    EXPECT_EQ(floors, c.newFloors) << ::testing::PrintToString(c.existing);
    EXPECT_EQ(nodes.value().back().parentId, "b_" + c.newFloors[1]);
  }
  EXPECT_EQ(shape(generate(CreateFloorsAndRooms{"b", 1, 0, {1}, {}}, {nodeOf("x", "9223372036854775807th Floor", "floor")}))
                .back(),
            "room 922337203685477580801 <- b_9223372036854775808th Floor");
  auto none = generate(CreateFloorsAndRooms{"b", 0, 0, {}, {}});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
}

TEST(GenerateRooms, ContinueTheFloorsNumbering) {
  struct Case {
    std::string floor;
    std::vector<std::string> rooms;
    std::vector<std::string> made;
  };
  const std::vector<Case> cases{
      {"2nd Floor", {"201", "202"}, {"203", "204", "205"}},
      {"Ground Floor", {}, {"001", "002", "003"}},
      {"Basement 1", {"B101"}, {"B102", "B103", "B104"}},
      {"1st Floor", {"199"}, {"1100", "1101", "1102"}},
      {"Mezzanine", {"M7", "Room 12"}, {"013", "014", "015"}},
      {"Mezzanine", {"R9223372036854775807"}, {"9223372036854775808", "9223372036854775809", "9223372036854775810"}},
      {"1st Floor", {"19223372036854775807"}, {"19223372036854775808", "19223372036854775809", "19223372036854775810"}},
  };
  for (const auto& c : cases) {
    std::vector<PropertyModel> rooms;
    for (const auto& name : c.rooms) rooms.push_back(nodeOf(name, name, "room", "f"));
    auto made = generate(CreateMultipleRooms{"f", 3, {}}, {}, rooms, nodeOf("f", c.floor, "floor", "b"));
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(test::namesOf(made.value()), c.made) << c.floor;
    for (const auto& n : made.value()) EXPECT_EQ(n.parentId, "f");
  }
  auto noFloor = generate(CreateMultipleRooms{"f", 3, {}});
  ASSERT_TRUE(noFloor.ok());
  EXPECT_TRUE(noFloor.value().empty());
}
