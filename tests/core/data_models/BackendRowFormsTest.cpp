/*
 * Pins the JSON rows that toBackendRow builds: first their exact keys and key order, then the
 * values written for unset fields. Contract and PropertyLog rows take the current time as an
 * argument, so the tests pass a fixed one and do not depend on the clock. The last test turns to
 * PropertyOwner, reading it from JSON with defaults and writing it back with its full set of keys.
 */
#include <gtest/gtest.h>

#include "core/data/models/BackendRowForms.h"
#include "core/data/models/PropertyOwner.h"
#include "core/foundation/Uuid.h"

using namespace tenvora;

namespace {

// Lists the keys in iteration order. The expected lists are not alphabetical (user_id stands
// before property_id), so the checks hold only while Json keeps insertion order; a sorting Json
// type would fail them.
std::vector<std::string> keysOf(const Json& j) {
  std::vector<std::string> out;
  for (const auto& [k, v] : j.items()) out.push_back(k);
  return out;
}

// A local time, so its text carries no trailing Z: 2026-02-01T08:00:00.000.
const DateTime kNow = DateTime::local(2026, 2, 1, 8, 0, 0);

TEST(BackendRowForms, KeysFollowTheDataModelsOrder) {
  EXPECT_EQ(keysOf(toBackendRow(Agreement{})),
            (std::vector<std::string>{"agreement_id", "contract_id", "payment_cycle", "rent_price", "user_id",
                                      "property_id", "updated_at", "created_by"}));
  EXPECT_EQ(keysOf(toBackendRow(Payment{})),
            (std::vector<std::string>{"payment_id", "agreement_id", "actual_payed_date", "paid_amount",
                                      "paid_for_cycle", "user_id", "property_id", "updated_at", "created_by"}));
  EXPECT_EQ(keysOf(toBackendRow(Contract{}, kNow)),
            (std::vector<std::string>{"contract_id", "user_id", "tenant_id", "property_id", "property_type",
                                      "contract_start_date", "duration_preferred", "contract_end_date",
                                      "contract_ended_on", "created_by", "updated_at", "government_contract_url"}));
  EXPECT_EQ(keysOf(toBackendRow(Tenant{})),
            (std::vector<std::string>{"tenant_id", "user_id", "tenant_first_name", "tenant_last_name",
                                      "business_name", "tenant_phone", "tenant_picture_url", "tenant_id_url",
                                      "property_id", "updated_at", "created_by"}));
  EXPECT_EQ(keysOf(toBackendRow(UserPropertyAccess::make("u", "p"))),
            (std::vector<std::string>{"id", "user_id", "property_id", "updated_at"}));
  EXPECT_EQ(keysOf(toBackendRow(PropertyLog{}, kNow)),
            (std::vector<std::string>{"log_id", "property_id", "user_id", "log_type", "title", "description", "amount",
                                      "created_at", "resolved_at", "metadata", "updated_at"}));
  EXPECT_EQ(keysOf(toBackendRow(Property{})),
            (std::vector<std::string>{"property_id", "parent_id", "user_id", "property_name", "property_area",
                                      "bedroom_count", "bathroom_count", "property_address", "property_type",
                                      "property_condition", "owners", "property_picture_urls", "updated_at",
                                      "created_by"}));
}

TEST(BackendRowForms, DataModelDefaultsApply) {
  Property p;
  p.propertyName = "Room";
  Json property = toBackendRow(p);
  // Unset lists become empty arrays here, while the dictionary adapter's toRemote writes null for
  // them.
  EXPECT_EQ(property["owners"], Json::array());
  EXPECT_EQ(property["property_picture_urls"], Json::array());
  EXPECT_TRUE(property["property_type"].is_null());

  PropertyLog log;
  // Case is folded, so EXPENSE comes out as expense; cleaning, tried further down, is no accepted
  // type and falls back to note.
  log.logType = "EXPENSE";
  Json logRow = toBackendRow(log, kNow);
  EXPECT_EQ(logRow["metadata"], Json::object());
  EXPECT_EQ(logRow["log_type"], "expense");
  EXPECT_EQ(logRow["created_at"], "2026-02-01T08:00:00.000");
  EXPECT_EQ(logRow["log_id"], "");
  log.logType = "cleaning";
  EXPECT_EQ(toBackendRow(log, kNow)["log_type"], "note");

  Contract c;
  Json contract = toBackendRow(c, kNow);
  EXPECT_EQ(contract["contract_start_date"], "2026-02-01T08:00:00.000");
  EXPECT_EQ(contract["duration_preferred"], false);
  c.isDurationPreferred = true;
  c.propertyType = PropertyType::room;
  EXPECT_EQ(toBackendRow(c, kNow)["duration_preferred"], true);
  EXPECT_EQ(toBackendRow(c, kNow)["property_type"], "room");

  EXPECT_EQ(toBackendRow(Tenant{})["tenant_last_name"], "");
  // Summary counts have no backend row form, so the variant overload returns nothing for them; for
  // a contract it gives the same row as the typed overload.
  EXPECT_FALSE(toBackendRow(StoredRecord(SummaryCount{}), kNow));
  EXPECT_EQ(toBackendRow(StoredRecord(c), kNow), toBackendRow(c, kNow));
}

TEST(PropertyOwner, ReadsDefaultsAndWritesEveryKey) {
  auto first = PropertyOwner::fromJson(Json{{"name", "Abebe"}});
  auto second = PropertyOwner::fromJson(Json{{"name", "Abebe"}});
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(isUuid(first.value().id));
  // Each read without an id draws a new UUID, so the same JSON read twice gives owners that
  // differ.
  EXPECT_NE(first.value().id, second.value().id);
  EXPECT_FALSE(first.value().email || first.value().phone || first.value().ownershipPercentage);
  EXPECT_FALSE(first.value().isPrimary);

  auto share = PropertyOwner::fromJson(Json{{"id", "o1"}, {"ownershipPercentage", 50}, {"isPrimary", true}});
  ASSERT_TRUE(share);
  // The integer 50 is accepted and held as a real, which is why the dump below shows 50.0.
  EXPECT_EQ(share.value().ownershipPercentage, 50.0);
  EXPECT_EQ(share.value().name, "");
  EXPECT_EQ(share.value().toJson().dump(),
            R"({"id":"o1","name":"","email":null,"phone":null,"ownershipPercentage":50.0,"isPrimary":true})");

  // Defaults cover missing keys, not wrong types: a non-object, or a key present with the wrong
  // type, fails the read.
  EXPECT_FALSE(PropertyOwner::fromJson(Json("o1")));
  EXPECT_FALSE(PropertyOwner::fromJson(Json{{"email", 5}}));
  EXPECT_FALSE(PropertyOwner::fromJson(Json{{"isPrimary", "yes"}}));
}

}  // namespace
