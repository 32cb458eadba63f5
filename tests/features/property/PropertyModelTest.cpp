/*
 * Pins down the forms a PropertyModel takes: JSON rows, the stored Property record, and copies
 * with changes. The JSON tests feed single rows to fromJson, then send whole models through toJson
 * and back. The stored test passes a model through toStoredRecord with a fake clock, so the time
 * stamped on a write is known exactly. Comparisons of whole models rest on an equality that covers
 * updatedAt as well.
 */
#include <gtest/gtest.h>

#include "features/property/domain/PropertyModel.h"
#include "tests/features/property/PropertyFixtures.h"

using namespace tenvora;

namespace {
// Starts from a row with just a name, which is enough to parse, and lays the given fields over it.
// With row({}) extra is null, its items() is empty and the bare row comes back.
Json row(Json extra) {
  Json j{{"property_name", "Block A"}};
  for (auto& [k, v] : extra.items()) j[k] = v;
  return j;
}
}  // namespace

TEST(PropertyModelJson, NumbersReadFromNumbersAndTheirText) {
  struct Case {
    Json value;
    std::optional<double> area;
  };
  // Blanks around the digits are ignored and exponents count, so "1e3" reads as 1000. Null is no
  // error but gives an empty area.
  const std::vector<Case> cases{{85, 85.0}, {"85.5", 85.5}, {120.5, 120.5}, {" 12 ", 12.0}, {"1e3", 1000.0},
                                {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    auto m = PropertyModel::fromJson(row({{"property_area", c.value}}));
    ASSERT_TRUE(m.ok()) << c.value.dump();
    EXPECT_EQ(m.value().propertyArea, c.area) << c.value.dump();
  }
  EXPECT_FALSE(PropertyModel::fromJson(row({})).value().propertyArea);
}

TEST(PropertyModelJson, BadRowsFailWithAClearMessageAndUnknownNamesAreAbsent) {
  // The first row is built without row(), which would supply the name. "nan" and "inf" are texts
  // strtod accepts, yet they are refused as counts here.
  const std::vector<Json> bad{
      Json{{"property_id", "p1"}},                      // no name
      row({{"property_area", "large"}}),                 // not a number
      row({{"bedroom_count", "nan"}}),
      row({{"bathroom_count", "inf"}}),
      row({{"property_area", "1e999"}}),                 // out of range
      row({{"property_area", true}}),
      row({{"owners", Json::array({"owner"})}}),         // an owner that is no map
      row({{"owners", "[]"}}),
      row({{"updated_at", "yesterday"}}),
      row({{"property_picture_urls", Json::array({1})}}),
      row({{"parent_id", 5}}),
      Json::array(),
  };
  for (const auto& j : bad) {
    auto m = PropertyModel::fromJson(j);
    ASSERT_FALSE(m.ok()) << j.dump();
    EXPECT_FALSE(m.failure().message.empty());
  }
  for (const char* condition : {"Renovation", "broken", ""}) {
    auto m = PropertyModel::fromJson(row({{"property_condition", condition}, {"property_type", "Tower"}}));
    ASSERT_TRUE(m.ok());
    EXPECT_FALSE(m.value().propertyCondition) << condition;
    EXPECT_EQ(m.value().propertyType, "Tower");  // kept as given; only the stored form drops it
  }
  EXPECT_EQ(PropertyModel::fromJson(row({{"property_condition", "renovation"}})).value().propertyCondition,
            AssetCondition::renovation);
}

TEST(PropertyModelJson, RoundTripKeepsKeyOrderAndNullVersusEmptyOwners) {
  PropertyModel m = test::nodeOf("p1", "Block A", "building", "s1");
  m.propertyArea = 85;
  m.updatedAt = DateTime::utc(2026, 3, 1, 14, 5, 9, 123);
  Json j = m.toJson();
  std::vector<std::string> keys;
  for (auto& [k, _] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"property_id", "user_id", "property_name", "property_area", "bedroom_count",
                                            "bathroom_count", "property_address", "property_condition", "parent_id",
                                            "property_type", "owners", "property_picture_urls", "updated_at",
                                            "created_by"}));
  EXPECT_TRUE(j["owners"].is_null());
  // The area is set from the integer 85 but held as a double, so it is written with its decimal
  // point.
  EXPECT_EQ(j["property_area"].dump(), "85.0");
  EXPECT_EQ(PropertyModel::fromJson(j).value(), m);

  // An empty list is not the same as null, so it must come back as a list.
  m.owners = std::vector<PropertyOwner>{};
  EXPECT_EQ(m.toJson()["owners"], Json::array());
  EXPECT_EQ(PropertyModel::fromJson(m.toJson()).value(), m);
  m.owners = std::vector<PropertyOwner>{PropertyOwner{"o1", "Almaz", std::nullopt, std::nullopt, 60.0, true}};
  EXPECT_EQ(PropertyModel::fromJson(m.toJson()).value(), m);
}

TEST(PropertyModelStored, TypeIsCaseSensitiveAndEveryWriteIsStampedNow) {
  test::FakeClock clock(DateTime::utc(2026, 2, 20, 8, 0));
  PropertyModel m = test::nodeOf("p1", "1st Floor", "Floor", "b1");
  // Ten days back is 10 February, so a stamp of 20 February can only come from the clock.
  m.updatedAt = clock.now().addDays(-10);
  Property stored = m.toStoredRecord(clock);
  EXPECT_FALSE(stored.propertyType);
  EXPECT_EQ(stored.updatedAt, clock.now());
  EXPECT_FALSE(PropertyModel::fromStoredRecord(stored).propertyType);

  m.propertyType = "floor";
  stored = m.toStoredRecord(clock);
  EXPECT_EQ(stored.propertyType, PropertyType::floor);
  PropertyModel back = PropertyModel::fromStoredRecord(stored);
  EXPECT_EQ(back.propertyType, "floor");
  EXPECT_EQ(back.updatedAt, clock.now());
  // With the old time put back the copy equals m, so the stamp is the only difference the trip
  // through storage made.
  EXPECT_EQ(back.copyWith(PropertyChanges{.updatedAt = m.updatedAt}), m);
}

TEST(PropertyModelCopy, ReplacesOnlyTheGivenReplaceableFields) {
  PropertyModel m = test::nodeOf("p1", "Room", "room", "f1");
  m.propertyArea = 20;
  EXPECT_EQ(m.copyWith(), m);
  PropertyModel moved = m.copyWith({.parentId = "f2"});
  EXPECT_EQ(moved.parentId, "f2");
  EXPECT_EQ(moved.propertyArea, 20);
  EXPECT_NE(moved, m);
  PropertyModel stamped = m.copyWith({.updatedAt = DateTime::utc(2026, 1, 1)});
  EXPECT_NE(stamped, m);  // equality covers updatedAt too
}
