/*
 * Checks how the adapters of ModelDictionary convert between model objects, backend JSON and local
 * SQLite rows. A parameterised table feeds malformed backend rows to fromRemoteAny and compares
 * the failure; the later tests call toLocal, toRemote, fromLocal and fromRemote to fix the rules
 * for flags, lists, metadata, enum names, dates and ids. The kind of a failure follows the side
 * being read: server for backend rows, cache for local ones. Local rows need a _local_id, which is
 * why the read cases that aim at another column supply one.
 */
#include <gtest/gtest.h>

#include "core/data/models/ModelDictionary.h"
#include "tests/core/data_models/RowHelpers.h"

using namespace tenvora;
using tenvora::test::cell;
using tenvora::test::rowOf;
using sqlite::Null;
using sqlite::Value;

namespace {

const ModelDictionary& dict() { return localModelDictionary(); }

// One backend row that must be refused. The test looks at the last character of message to choose
// between a whole match and a prefix match, so a message ending in a colon is compared only up to
// that colon.
struct BadRow {
  const char* name;
  ModelType type;
  const char* row;
  const char* message;  // exact message, or a prefix ending in ':' for type errors
};

// GoogleTest finds this overload through argument lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const BadRow& c, std::ostream* os) { *os << c.name; }

// Required fields such as property_name are filled in beside the owners and picture cases, so that
// the failure names the intended column. The two count limits differ: 7.7e101 is a real, while
// 18446744073709551615 fits an unsigned 64-bit integer but exceeds the signed maximum
// 9223372036854775807. Enum names are matched exactly on this side, so Room is refused.
const BadRow kBadRemoteRows[] = {
    {"enum_name_is_case_sensitive", ModelType::Property, R"({"property_name":"R","property_type":"Room"})",
     "No enum value with that name"},
    {"unknown_condition", ModelType::Property, R"({"property_name":"R","property_condition":"ruined"})",
     "No enum value with that name"},
    {"contract_type_unknown", ModelType::Contract, R"({"property_type":"flat"})", "No enum value with that name"},
    {"property_name_required", ModelType::Property, R"({"property_id":"p1"})", "Type error in Property.property_name:"},
    {"property_name_null", ModelType::Property, R"({"property_name":null})", "Type error in Property.property_name:"},
    {"tenant_first_name_required", ModelType::Tenant, R"({"tenant_id":"t1"})",
     "Type error in Tenant.tenant_first_name:"},
    {"access_user_required", ModelType::UserPropertyAccess, R"({"property_id":"p9"})",
     "Type error in UserPropertyAccess.user_id:"},
    {"access_property_required", ModelType::UserPropertyAccess, R"({"id":"x","user_id":"u1"})",
     "Type error in UserPropertyAccess.property_id:"},
    {"number_where_text_belongs", ModelType::Contract, R"({"contract_id":12})", "Type error in Contract.contract_id:"},
    {"text_where_boolean_belongs", ModelType::Contract, R"({"duration_preferred":"true"})",
     "Type error in Contract.duration_preferred:"},
    {"text_where_real_belongs", ModelType::Agreement, R"({"rent_price":"1500"})",
     "Type error in Agreement.rent_price:"},
    {"real_where_integer_belongs", ModelType::Agreement, R"({"payment_cycle":1.5})",
     "Type error in Agreement.payment_cycle:"},
    {"number_where_date_belongs", ModelType::Payment, R"({"actual_payed_date":20250601})",
     "Type error in Payment.actual_payed_date:"},
    {"owner_not_an_object", ModelType::Property, R"({"property_name":"R","owners":["o1"]})",
     "Type error in Property.owners:"},
    {"owner_with_numeric_name", ModelType::Property, R"({"property_name":"R","owners":[{"name":5}]})",
     "Type error in Property.owners:"},
    {"pictures_not_texts", ModelType::Property, R"({"property_name":"R","property_picture_urls":[1]})",
     "Type error in Property.property_picture_urls:"},
    {"metadata_not_an_object", ModelType::PropertyLog, R"({"metadata":[1]})", "Type error in PropertyLog.metadata:"},
    {"summary_kind_required", ModelType::SummaryCount, R"({"property_id":"p","user_id":"u"})",
     "Type error in SummaryCount.property_type:"},
    {"summary_kind_unknown", ModelType::SummaryCount, R"({"property_id":"p","user_id":"u","property_type":"flat"})",
     "No enum value with that name"},
    {"summary_count_not_a_number", ModelType::SummaryCount,
     R"({"property_id":"p","user_id":"u","property_type":"site","property_counts":{"room":"2"}})",
     "Type error in SummaryCount.property_counts:"},
    {"summary_count_beyond_64_bits", ModelType::SummaryCount,
     R"({"property_id":"p","user_id":"u","property_type":"site","property_counts":{"total":7.7e101}})",
     "Type error in SummaryCount.property_counts:"},
    {"summary_count_beyond_signed_64_bits", ModelType::SummaryCount,
     R"({"property_id":"p","user_id":"u","property_type":"site","property_counts":{"total":18446744073709551615}})",
     "Type error in SummaryCount.property_counts:"},
    {"total_required", ModelType::SummaryCountTotal,
     R"({"total_count_type":"assets","total_sites":1,"total_buildings":2,"total_floors":3,"total_rooms":4})",
     "Type error in SummaryCountTotal.total_tenants:"},
    {"not_an_object", ModelType::Tenant, R"([1,2])", "Type error in Tenant:"},
};

class BadRemoteRowTest : public ::testing::TestWithParam<BadRow> {};

TEST_P(BadRemoteRowTest, FailsWithTypeOrEnumError) {
  const auto& c = GetParam();
  auto r = dict().adapter(c.type).fromRemoteAny(Json::parse(c.row));
  ASSERT_FALSE(r) << "converted";
  EXPECT_EQ(r.failure().kind, FailureKind::server);
  const std::string expected = c.message;
  // rfind with start position 0 can match only at the very beginning, so it acts as a starts-with
  // test. Whatever detail follows the colon is left open and printed if the check fails.
  if (expected.back() == ':') EXPECT_EQ(r.failure().message.rfind(expected, 0), 0u) << r.failure().message;
  else EXPECT_EQ(r.failure().message, expected);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Models, BadRemoteRowTest, ::testing::ValuesIn(kBadRemoteRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalRows, DurationFlagIsTrueExactlyForOne) {
  const auto& a = dict().adapter<Contract>();
  Contract c;
  c.isDurationPreferred = true;
  EXPECT_EQ(cell(a.toLocal(c), "is_duration_preferred"), Value(std::int64_t{1}));
  // The field isDurationPreferred has two column names, is_duration_preferred locally and
  // duration_preferred at the backend; the remote row must not carry the local one.
  EXPECT_EQ(a.toRemote(c)["duration_preferred"], true);
  EXPECT_FALSE(a.toRemote(c).contains("is_duration_preferred"));
  c.isDurationPreferred = false;
  EXPECT_EQ(cell(a.toLocal(c), "is_duration_preferred"), Value(std::int64_t{0}));
  // Unset stays distinct from false: it is stored as NULL, not 0.
  c.isDurationPreferred.reset();
  EXPECT_EQ(cell(a.toLocal(c), "is_duration_preferred"), Value(Null{}));

  // Of these values 1 alone reads as true. A stored 2 is false, not an error, and NULL reads as
  // unset.
  const std::pair<Value, std::optional<bool>> cases[] = {
      {std::int64_t{1}, true}, {std::int64_t{0}, false}, {std::int64_t{2}, false}, {Null{}, std::nullopt}};
  for (const auto& [stored, expected] : cases) {
    auto read = a.fromLocal(rowOf({{"_local_id", std::int64_t{1}}, {"is_duration_preferred", stored}}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value().isDurationPreferred, expected);
  }
  // Text is not converted: the string 1 fails the whole row although the integer 1 is accepted.
  EXPECT_FALSE(a.fromLocal(rowOf({{"_local_id", std::int64_t{1}}, {"is_duration_preferred", std::string("1")}})));
}

TEST(LocalRows, PropertyListsAreStoredAsJsonTextAndEmptyWhenAbsent) {
  const auto& a = dict().adapter<Property>();
  Property p;
  p.propertyName = "Site";
  // An unset list is stored as the text [] but sent to the backend as null, so the two directions
  // must not share one default.
  EXPECT_EQ(cell(a.toLocal(p), "owners"), Value(std::string("[]")));
  EXPECT_EQ(cell(a.toLocal(p), "property_picture_urls"), Value(std::string("[]")));
  EXPECT_TRUE(a.toRemote(p)["owners"].is_null());
  EXPECT_TRUE(a.toRemote(p)["property_picture_urls"].is_null());

  // A NULL column reads as an unset list. Stored text is parsed as JSON, so the blanks inside the
  // brackets do not matter, but text that is not JSON fails the row.
  auto read = a.fromLocal(rowOf({{"_local_id", std::int64_t{3}},
                                 {"property_name", std::string("S")},
                                 {"owners", Null{}},
                                 {"property_picture_urls", std::string(R"([ "a.jpg" ])")}}));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read.value().owners.has_value());
  EXPECT_EQ(read.value().propertyPictureUrls, (std::vector<std::string>{"a.jpg"}));
  EXPECT_FALSE(a.fromLocal(rowOf({{"_local_id", std::int64_t{3}},
                                  {"property_name", std::string("S")},
                                  {"owners", std::string("not json")}})));
}

TEST(LocalRows, LogMetadataIsEmptyObjectWhenAbsent) {
  const auto& a = dict().adapter<PropertyLog>();
  PropertyLog log;
  // Metadata follows the same split as the lists, with an empty object as its stored form: {}
  // locally, null to the backend, and a NULL column reads back as unset.
  EXPECT_EQ(cell(a.toLocal(log), "metadata"), Value(std::string("{}")));
  EXPECT_TRUE(a.toRemote(log)["metadata"].is_null());
  auto read = a.fromLocal(rowOf({{"_local_id", std::int64_t{1}}, {"metadata", Null{}}}));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read.value().metadata.has_value());
}

TEST(LocalRows, SummaryCountReadsAnyCaseAndNullCountsAsEmpty) {
  const auto& a = dict().adapter<SummaryCount>();
  // The local kind is matched without regard to case, unlike property_type in a local Property
  // row, where ROOM is refused.
  for (const char* kind : {"ROOM", "room", "Room"}) {
    auto read = a.fromLocal(rowOf({{"_local_id", std::int64_t{1}},
                                   {"property_id", std::string("p")},
                                   {"user_id", std::string("u")},
                                   {"property_type", std::string(kind)},
                                   {"property_counts", Null{}}}));
    ASSERT_TRUE(read) << kind;
    EXPECT_EQ(read.value().propertyType, PropertyType::room);
    // propertyCounts has no unset state, so NULL becomes an empty one.
    EXPECT_TRUE(read.value().propertyCounts.empty());
  }
  SummaryCount s;
  s.propertyId = "p";
  s.userId = "u";
  s.propertyType = PropertyType::building;
  s.propertyCounts = {{"floor", 3}};
  EXPECT_EQ(cell(a.toLocal(s), "property_type"), Value(std::string("BUILDING")));
  EXPECT_EQ(cell(a.toLocal(s), "property_counts"), Value(std::string(R"({"floor":3})")));
}

TEST(LocalRows, ReadFailuresAreCacheFailures) {
  const auto& contracts = dict().adapter<Contract>();
  // The row has a business id but no _local_id, and that alone makes the read fail.
  auto noKey = contracts.fromLocal(rowOf({{"contract_id", std::string("c1")}}));
  ASSERT_FALSE(noKey);
  EXPECT_EQ(noKey.failure().kind, FailureKind::cache);
  EXPECT_EQ(noKey.failure().message, "Type error in Contract._local_id: expected an integer");

  auto wrongKind = contracts.fromLocal(rowOf({{"_local_id", std::int64_t{1}}, {"contract_id", std::int64_t{5}}}));
  ASSERT_FALSE(wrongKind);
  EXPECT_EQ(wrongKind.failure().kind, FailureKind::cache);

  // A local grant must carry its id; only a backend row may leave it out.
  auto grant = dict().adapter<UserPropertyAccess>().fromLocal(rowOf(
      {{"_local_id", std::int64_t{1}}, {"user_id", std::string("u1")}, {"property_id", std::string("p9")}}));
  ASSERT_FALSE(grant);
  EXPECT_EQ(grant.failure().message.rfind("Type error in UserPropertyAccess.id:", 0), 0u);

  // Local enum names of a Property are matched exactly, so capitals fail here. The message is the
  // same as for a backend row and does not name the column.
  auto badName = dict().adapter<Property>().fromLocal(rowOf({{"_local_id", std::int64_t{1}},
                                                             {"property_name", std::string("x")},
                                                             {"property_type", std::string("ROOM")}}));
  ASSERT_FALSE(badName);
  EXPECT_EQ(badName.failure().message, "No enum value with that name");
}

TEST(DateTexts, WrittenAndReadByTheIsoRules) {
  const auto& a = dict().adapter<Agreement>();
  Agreement local;
  // The last argument is 4 milliseconds, padded to three digits as .004; a local time is written
  // without a zone mark.
  local.updatedAt = DateTime::local(2026, 1, 5, 9, 7, 3, 4);
  EXPECT_EQ(cell(a.toLocal(local), "updated_at"), Value(std::string("2026-01-05T09:07:03.004")));
  Agreement utc;
  // With 5 microseconds after the 4 milliseconds the fraction grows to six digits, .004005, and
  // UTC adds the Z.
  utc.updatedAt = DateTime::utc(2026, 1, 5, 9, 7, 3, 4, 5);
  EXPECT_EQ(a.toRemote(utc)["updated_at"], "2026-01-05T09:07:03.004005Z");

  // A trailing Z makes the time UTC; without one it is local, and a space is accepted between date
  // and time. Unreadable or empty text gives a missing date and keeps the row, whereas a number in
  // a date column is a type error, as in the table above.
  const std::pair<const char*, std::optional<DateTime>> reads[] = {
      {"2025-11-23T15:32:00.000Z", DateTime::utc(2025, 11, 23, 15, 32)},
      {"2025-11-23 15:32:00", DateTime::local(2025, 11, 23, 15, 32)},
      {"2025-11-23", DateTime::local(2025, 11, 23)},
      {"no date", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : reads) {
    auto remote = a.fromRemote(Json{{"updated_at", text}});
    ASSERT_TRUE(remote) << text;
    EXPECT_EQ(remote.value().updatedAt, expected) << text;
    EXPECT_EQ(remote.value().updatedAt && remote.value().updatedAt->isUtc(), expected && expected->isUtc()) << text;
    auto stored = a.fromLocal(rowOf({{"_local_id", std::int64_t{1}}, {"updated_at", std::string(text)}}));
    ASSERT_TRUE(stored) << text;
    EXPECT_EQ(stored.value().updatedAt, expected) << text;
  }
}

TEST(Records, BuiltFromBackendCarryNoKeyAndAccessIdDefaults) {
  // Without an id of its own a grant gets user and property joined by an underscore, so the same
  // pair gives the same id.
  EXPECT_EQ(UserPropertyAccess::make("u1", "p9").id, "u1_p9");
  EXPECT_EQ(UserPropertyAccess::make("u1", "p9", std::string("g1")).id, "g1");
  // A null id in a backend row gets that same joined id, whereas a local row without its id is
  // refused.
  auto fromBackend = dict().adapter<UserPropertyAccess>().fromRemote(Json{{"id", nullptr}, {"user_id", "u1"},
                                                                          {"property_id", "p9"}});
  ASSERT_TRUE(fromBackend);
  EXPECT_EQ(fromBackend.value(), UserPropertyAccess::make("u1", "p9"));
}

}  // namespace
