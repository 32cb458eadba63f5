/*
 * Tables of names, many of them odd, go through the code that reads, sorts and proposes floor and
 * room names. A floor name becomes a signed level, with basements negative, ground 0 and 999 for
 * no readable level, and a room name becomes a group and a number. The sort test expects its order
 * from those levels and groups, and the naming tests expect the level or room after the highest
 * one found. Most loops print the failing name or its inputs, since one assertion serves a whole
 * table.
 */
#include <gtest/gtest.h>

#include "core/l10n/LocaleController.h"
#include "features/property/domain/UnitOrdering.h"
#include "tests/features/property/PropertyFixtures.h"

using namespace tenvora;
using test::nodeOf;

// A number at the start outranks the word after it: "1st Basement" is level 1 without the basement
// flag, while "Basement 3" is -3 with it. A bare "B" is not enough for a basement and falls to
// 999.
TEST(ParseFloorName, ReadsLevelsAndFlags) {
  struct Case {
    std::string name;
    std::int64_t order;
    bool ground, basement;
  };
  // Twenty nines do not fit in 64 bits, whose largest signed value has 19 digits. Before " Floor"
  // they are expected to read as level 1, while 5000 sevens after "Level " give 999.
  const std::string nines(20, '9');
  const std::vector<Case> cases{
      {"Ground Floor", 0, true, false}, {"GF", 0, true, false}, {"g", 0, true, false}, {"G-1", 0, true, false},
      {"Ground lower", -1, false, true}, {"Lower Ground", -1, false, true}, {"Basement", -1, false, true},
      {"Basement 3", -3, false, true}, {"Underground 2", -2, false, true}, {"B2", -2, false, true},
      {"b10", -10, false, true}, {"-1", -1, false, true}, {"1st Floor", 1, false, false}, {"12", 12, false, false},
      {"3rd", 3, false, false}, {"4 floor", 4, false, false}, {"Floor 7", 7, false, false},
      {"floor7", 7, false, false}, {"1st Basement", 1, false, false}, {"Level 5", 5, false, false},
      {"G1", 1, false, false}, {"Bsmt 1", 1, false, false}, {"Penthouse", 999, false, false},
      {"Garage", 999, false, false}, {"B", 999, false, false}, {"Floor", 999, false, false},
      {nines + " Floor", 1, false, false}, {"  2nd floor  ", 2, false, false},
      {"9223372036854775807th Floor", 9223372036854775807, false, false},
      // Other scripts' digits are no digits; the text is never a failure.
      {"፩ኛ ወለል", 999, false, false}, {"١٢", 999, false, false}, {"", 999, false, false}, {"   ", 999, false, false},
      {"Level " + std::string(5000, '7'), 999, false, false}};
  for (const auto& c : cases) {
    const FloorInfo info = UnitOrdering::parseFloorName(c.name);
    EXPECT_EQ(info.order, c.order) << c.name;
    EXPECT_EQ(info.ground, c.ground) << c.name;
    EXPECT_EQ(info.basement, c.basement) << c.name;
    // The name comes back untrimmed: "  2nd floor  " keeps its spaces although its level is read
    // as 2.
    EXPECT_EQ(info.name, c.name);
  }
  EXPECT_EQ(UnitOrdering::parseFloorName("B2").toString(), "FloorInfo(order: -2, name: B2, ground: false, basement: true)");
}

// Three digits split after the first and longer runs after the second: "101" is group 1, number 1,
// and "12345" is group 12, number 345. Two digits are too few to hold a floor, so "10" goes to
// group 998 with number 10. A name without digits gets group 999.
TEST(RoomSortKey, GroupsAndNumbers) {
  const std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> cases{
      {"B101", -1, 101}, {"b12", -1, 12}, {"101", 1, 1}, {"1001", 10, 1}, {"1201", 12, 1}, {"12345", 12, 345},
      {"001", 0, 1}, {"10", 998, 10}, {"Room 5", 998, 5}, {"G01", 998, 1}, {"Lobby", 999, 0},
      {"B99999999999999999999", -1, 999}, {"", 999, 0}};
  for (const auto& [name, group, number] : cases) {
    const auto key = UnitOrdering::roomSortKey(name);
    EXPECT_EQ(key.group, group) << name;
    EXPECT_EQ(key.number, number) << name;
  }
}

TEST(SortUnits, FloorsThenRoomsThenTheRestByName) {
  std::vector<PropertyModel> nodes;
  int i = 0;
  // The running index gives each node its own id, so nodes differ even where names are close, as
  // with "Alpha" and "alpha".
  auto add = [&](const std::string& name, const std::string& type) {
    nodes.push_back(nodeOf("n" + std::to_string(i++), name, type));
  };
  // By group and then number these become B101, B102 (-1), 101, 102 (1), 201 (2), G01 and Room 5
  // (998), then Lobby (999), whatever order they are added in.
  for (const char* r : {"B102", "101", "Room 5", "G01", "Lobby", "201", "102", "B101"}) add(r, "room");
  add("Zeta Site", "site");
  add("Alpha", "building");
  add("alpha", "building");
  for (const char* f : {"2nd Floor", "Basement 1", "Ground Floor", "B2", "Mezzanine", "1st Floor"}) add(f, "floor");
  add("Untyped", "");
  // Takes the type away altogether, so the sort also meets a node with no type; it must land among
  // the remaining nodes by name.
  nodes.back().propertyType.reset();
  add("Ödeme", "site");
  add("Room 6", "Room");  // the type is compared lower-cased
  const auto sorted = UnitOrdering::sortUnits(nodes);
  // "B2" is level -2 and so precedes "Basement 1" at -1, while "Mezzanine" has no level and ends
  // the floors. The last group compares names by their bytes: "Zeta Site" precedes "alpha", and
  // the multi-byte "Ö" comes last.
  EXPECT_EQ(test::namesOf(sorted),
            (std::vector<std::string>{"B2", "Basement 1", "Ground Floor", "1st Floor", "2nd Floor", "Mezzanine", "B101",
                                      "B102", "101", "102", "201", "G01", "Room 5", "Room 6", "Lobby", "Alpha",
                                      "Untyped", "Zeta Site", "alpha", "Ödeme"}));
  EXPECT_TRUE(UnitOrdering::sortUnits({}).empty());
}

TEST(FloorNaming, OrdinalNamesAndTheNextFloor) {
  // The last two digits decide before the last one does: 111 ends in 11 and takes "th", while 101
  // takes "st". Negative numbers take "th".
  const std::vector<std::pair<WideInt, std::string>> ordinals{
      {1, "1st Floor"},    {2, "2nd Floor"},    {3, "3rd Floor"},    {4, "4th Floor"},   {11, "11th Floor"},
      {12, "12th Floor"},  {13, "13th Floor"},  {21, "21st Floor"},  {22, "22nd Floor"}, {23, "23rd Floor"},
      {101, "101st Floor"}, {111, "111th Floor"}, {112, "112th Floor"}, {-2, "-2th Floor"}};
  for (const auto& [n, name] : ordinals) EXPECT_EQ(ordinalFloorName(n), name);

  struct Case {
    std::vector<std::string> floors;
    std::string next;
  };
  // A missing ground floor is proposed first; after that the answer is the highest level plus one,
  // and gaps stay open: ground and 2nd give 3rd. A floor without a level, such as "Mezzanine",
  // must not count with its 999, or the next one would be the 1000th.
  const std::vector<Case> cases{
      {{}, "Ground Floor"},
      {{"Ground Floor"}, "1st Floor"},
      {{"Ground Floor", "1st Floor", "2nd Floor"}, "3rd Floor"},
      {{"1st Floor"}, "Ground Floor"},
      {{"Ground Floor", "2nd Floor"}, "3rd Floor"},
      {{"Ground Floor", "Floor 11"}, "12th Floor"},
      {{"Ground Floor", "Basement 1", "B2"}, "1st Floor"},
      {{"Ground Floor", "Mezzanine"}, "1st Floor"},
      {{"Upper Ground", "Level 3"}, "4th Floor"},
      {{"Ground Floor", " 2nd Floor ", "2nd Floor"}, "3rd Floor"},
      // The next level after the largest 64-bit one, exactly.
      {{"Ground Floor", "9223372036854775807th Floor"}, "9223372036854775808th Floor"},
  };
  for (const auto& c : cases) {
    // The 9th floor belongs to building b2. If it were counted for b1, the short lists below would
    // yield "10th Floor".
    std::vector<PropertyModel> nodes{nodeOf("b1", "Block", "building"), nodeOf("x", "9th Floor", "floor", "b2")};
    for (size_t i = 0; i < c.floors.size(); ++i)
      nodes.push_back(nodeOf("f" + std::to_string(i), c.floors[i], "floor", "b1"));
    EXPECT_EQ(nextFloorName(nodes, "b1"), c.next) << ::testing::PrintToString(c.floors);
  }
}

TEST(RoomNaming, TheNextRoomNumber) {
  struct Case {
    std::string floor;
    std::vector<std::string> rooms;
    std::string next;
  };
  // The floor's level is the prefix and the rest counts on: after 199 comes 1 followed by 100. A
  // floor without a level borrows its rooms' prefix, so 501, 502 and 510 give 511. The remainder
  // may pass the 64-bit limit and keeps its width: thirty nines after the first 9 count as 0, so
  // the next is 1 padded to thirty digits.
  const std::vector<Case> cases{
      {"1st Floor", {"101", "102"}, "103"},
      {"1st Floor", {}, "101"},
      {"1st Floor", {"199"}, "1100"},
      {"1st Floor", {"1100"}, "101"},
      {"Ground Floor", {"001", "002"}, "003"},
      {"Ground Floor", {}, "001"},
      {"12th Floor", {"1201", "1209"}, "1210"},
      {"Basement 1", {"B101", "B102"}, "B103"},
      {"Basement 2", {}, "B01"},
      {"Mezzanine", {"501", "502", "510"}, "511"},
      {"Mezzanine", {"15", "201", "202"}, "203"},
      {"Mezzanine", {"1001", "1002", "2001"}, "003"},
      {"Mezzanine", {"M1", "M2"}, "003"},
      {"Mezzanine", {"Room 101"}, "002"},
      {"Mezzanine", {}, "001"},
      {"Basement 1", {"B9223372036854775807"}, "B9223372036854775808"},
      {"Mezzanine", {"99223372036854775807"}, "99223372036854775808"},
      {"Mezzanine", {"9" + std::string(30, '9')}, "9" + std::string(29, '0') + "1"},  // an unreadable remainder is 0
  };
  for (const auto& c : cases) {
    // Room 777 hangs under another floor, f2, and must not influence the answer; an empty
    // "Mezzanine" still starts at 001.
    std::vector<PropertyModel> nodes{nodeOf("f1", c.floor, "floor", "b1"), nodeOf("r-other", "777", "room", "f2")};
    for (size_t i = 0; i < c.rooms.size(); ++i) nodes.push_back(nodeOf("r" + std::to_string(i), c.rooms[i], "room", "f1"));
    EXPECT_EQ(nextRoomNumber(nodes, "f1"), c.next) << c.floor << " " << ::testing::PrintToString(c.rooms);
  }
  // An unknown floor id and a floor with an empty name both give an empty string, not a made-up
  // number.
  EXPECT_EQ(nextRoomNumber({nodeOf("f1", "1st Floor", "floor")}, "nope"), "");
  EXPECT_EQ(nextRoomNumber({nodeOf("f1", "", "floor")}, "f1"), "");
}

TEST(LocalizedFloorName, EnglishForms) {
  // The locale belongs to the one shared controller, so it is set before any name is rendered; the
  // expected texts are the English ones.
  LocaleController::instance().setLocale(AppLocale::en);
  // A basement number loses its sign, so "Basement -1" shows 1, and is grouped by thousands. Names
  // that fit no pattern, such as "2nd" or "1stFloor", come back as written. The last case has a
  // magnitude one above the largest signed 64-bit number and must still print in full.
  const std::vector<std::pair<std::string, QString>> cases{
      {"Ground Floor", "Ground Floor"}, {"lg", "Ground Floor"}, {"Lower Ground Floor", "Ground Floor"},
      {"1st Floor", "1st Floor"}, {"12th floor", "12th Floor"}, {"Floor 3", "3rd Floor"}, {"Floor 12", "12th Floor"},
      {"Floor -2", "-2th Floor"}, {"Basement 2", "Basement Floor 2"}, {"Basement -1", "Basement Floor 1"},
      {"B3", "Basement Floor 3"}, {"b-2", "Basement Floor 2"}, {"Basement", "Basement"}, {"The Basement", "Basement"},
      {" 2nd Floor ", "2nd Floor"}, {"2nd", "2nd"}, {"1stFloor", "1stFloor"}, {"Mezzanine", "Mezzanine"},
      {"B1000", "Basement Floor 1,000"}, {"B--9223372036854775808", "Basement Floor 9,223,372,036,854,775,808"}};
  for (const auto& [name, shown] : cases) EXPECT_EQ(localizedFloorName(name), shown) << name;
}
