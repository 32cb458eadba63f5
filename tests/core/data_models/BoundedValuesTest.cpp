// Values from the backend are another user's input: JSON values are kept only within their bounds (whatever
// their depth or size, the process survives and the row is kept), texts are cut, and amounts and dates that are
// no amounts or dates read as missing.
#include <gtest/gtest.h>

#include <limits>

#include "core/data/models/ModelDictionary.h"
#include "core/foundation/ValueBounds.h"
#include "tests/core/data_models/RowHelpers.h"

using namespace tenvora;
using tenvora::test::cell;
using tenvora::test::rowOf;

namespace {

// {"a":{"a":...1...}} nested `depth` levels, as text: built and parsed without recursion.
std::string nestedText(std::size_t depth) {
  std::string text;
  text.reserve(depth * 6 + 1);
  for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
  text += "1";
  text.append(depth, '}');
  return text;
}

struct JsonCase {
  const char* name;
  std::string metadata;  // JSON text
  bool kept;
};

std::vector<JsonCase> jsonCases() {
  return {
      {"depth 10", nestedText(10), true},
      {"depth 100", nestedText(100), false},
      {"depth 100000", nestedText(100000), false},
      {"10 MB", R"({"blob":")" + std::string(10u << 20, 'x') + R"("})", false},
      {"400,000 elements", "{\"list\":[" + [] {
         std::string t = "0";
         for (int i = 1; i < 400000; ++i) t += ",0";
         return t;
       }() + "]}", false},
  };
}

TEST(BoundedJson, LogMetadataWithinTheBoundsIsKeptAndAnyOtherIsDroppedWithTheRowKept) {
  const auto& adapter = localModelDictionary().adapter<PropertyLog>();
  for (const auto& c : jsonCases()) {
    SCOPED_TRACE(c.name);
    // The value last: a key added after a deep value would copy it (recursively) while the object grows.
    const std::string text = R"({"log_id":"l1","title":"Leak","metadata":)" + c.metadata + "}";

    // Through the backend client's reading: the column is dropped while it is read, the row kept.
    const auto answer = parseBackendJson("[" + text + "]");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 1u);
    EXPECT_EQ((*answer)[0]["log_id"], "l1");
    EXPECT_EQ((*answer)[0].contains("metadata") && !(*answer)[0]["metadata"].is_null(), c.kept);

    // Straight into the mapping, as a caller that never passed the backend client would hand it over: read,
    // stored, read back from the stored text.
    const Json unbounded = Json::parse(text);
    auto read = adapter.fromRemote(unbounded);
    ASSERT_TRUE(read) << read.failure().message;
    EXPECT_EQ(read.value().logId, "l1");
    EXPECT_EQ(read.value().metadata.has_value(), c.kept);
    auto stored = adapter.fromLocal(test::readBack(adapter.toLocal(read.value()), 1));
    ASSERT_TRUE(stored);
    if (c.kept) {
      EXPECT_EQ(stored.value().metadata, Json::parse(c.metadata));
    }

    // The same text already in a local row (an older copy) reads as absent, the row kept.
    auto fromText = adapter.fromLocal(rowOf({{"_local_id", std::int64_t{1}}, {"metadata", c.metadata}}));
    ASSERT_TRUE(fromText) << fromText.failure().message;
    EXPECT_EQ(fromText.value().metadata.has_value(), c.kept);
  }
}

TEST(BoundedJson, DeepOwnersAndLongPictureListsAreDroppedAndThePropertyKept) {
  const auto& adapter = localModelDictionary().adapter<Property>();
  std::string pictures = "[";
  for (int i = 0; i < 20000; ++i) pictures += (i ? ",\"" : "\"") + std::string(64, 'p') + "\"";
  const std::string text = R"({"property_name":"Site","property_picture_urls":)" + pictures + R"(],"owners":[)" +
                           nestedText(50000) + "]}";
  const Json row = Json::parse(text);
  auto read = adapter.fromRemote(row);
  ASSERT_TRUE(read) << read.failure().message;
  EXPECT_EQ(read.value().propertyName, "Site");
  EXPECT_FALSE(read.value().owners);
  EXPECT_FALSE(read.value().propertyPictureUrls);

  const auto answer = parseBackendJson(text);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["property_name"], "Site");
  EXPECT_FALSE(answer->contains("owners") && !(*answer)["owners"].is_null());
}

TEST(BoundedValues, TextsAreCutAndUnreadableAmountsAndDatesAreMissing) {
  const auto& tenants = localModelDictionary().adapter<Tenant>();
  Json tenant = Json::parse(R"({"tenant_first_name":"Abebe"})");
  tenant["tenant_last_name"] = std::string(10u << 20, 'n');
  tenant["tenant_phone"] = std::string(kMaxTextBytes - 1, 'a') + "\xE1\x8A\xA0";  // a three-byte letter across the cut
  auto t = tenants.fromRemote(tenant);
  ASSERT_TRUE(t) << t.failure().message;
  EXPECT_EQ(t.value().tenantLastName->size(), kMaxTextBytes);
  EXPECT_EQ(*t.value().tenantPhone, std::string(kMaxTextBytes - 1, 'a'));

  const struct {
    const char* row;
    bool rentKept;
    bool dateKept;
  } cases[] = {
      {R"({"rent_price":1500,"updated_at":"2026-01-01T00:00:00.000Z"})", true, true},
      {R"({"rent_price":1e400,"updated_at":"0001-01-01"})", false, false},
      {R"({"rent_price":-1e400,"updated_at":"9999-12-31T23:59:59Z","note":"1e400"})", false, false},
      {R"({"rent_price":1.7e308,"updated_at":"1900-01-01"})", true, true},
  };
  const auto& agreements = localModelDictionary().adapter<Agreement>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // As the backend client reads it: a number beyond a real no longer makes the whole answer unreadable.
    const auto row = parseBackendJson(c.row);
    ASSERT_TRUE(row);
    auto a = agreements.fromRemote(*row);
    ASSERT_TRUE(a) << a.failure().message;
    EXPECT_EQ(a.value().rentPrice.has_value(), c.rentKept);
    EXPECT_EQ(a.value().updatedAt.has_value(), c.dateKept);
  }
}

}  // namespace
