/*
 * Drives a table of JSON cases through the model adapters: backend JSON becomes a typed record,
 * the record becomes local cells, the cells are wrapped as a database row with a key, and the
 * record read from that row is turned into JSON again. `readBack` takes the place of the store, so
 * no SQL runs here. A second test reuses the table for the first half of the chain and lines up
 * local cells with backend keys by position. A new case therefore extends the first test, and the
 * second one too if its model is on that test's list.
 */
#include <gtest/gtest.h>

#include "core/data/models/ModelDictionary.h"
#include "tests/core/data_models/RowHelpers.h"

using namespace tenvora;
using tenvora::test::readBack;

namespace {

// remote JSON -> stored -> local row -> stored -> remote JSON. `out` is the final backend row, compared as text so
// key order and number kinds (1500 vs 1500.0) count.
struct RoundTrip {
  // Becomes the last part of the test name, so it must be unique in the table and hold just
  // letters, digits and underscores; googletest rejects other names when it registers the suite.
  const char* name;
  ModelType type;
  // May leave keys out. For plain fields a missing key and an explicit null end the same way, as
  // null in `out`, while an empty string, 0 or false has to survive as a value of its own.
  const char* in;
  // Lists the model's full set of keys, including those `in` leaves out, because the adapter
  // writes absent fields as explicit nulls or empty containers.
  const char* out;
};

// Where `in` and `out` differ, the case pins a conversion. A date with an offset moves to UTC:
// 12:00:00+03:00 becomes 09:00:00.000Z. A date without a zone stays without one, so "2025-06-01"
// becomes "2025-06-01T00:00:00.000" with no Z. Microseconds are kept when present, otherwise three
// fraction digits are written. Counts are cut to whole numbers, so 2.7 gives 2, and a null count
// gives 0. A grant without an id gets user and property joined by an underscore, "u1_p9".
const RoundTrip kRoundTrips[] = {
    {"agreement_whole_price_becomes_real", ModelType::Agreement,
     R"({"agreement_id":"a1","contract_id":"c1","payment_cycle":3,"rent_price":1500,"user_id":"u1",
         "property_id":"p1","created_by":"u2","updated_at":"2025-11-23T15:32:00.000Z"})",
     R"({"agreement_id":"a1","contract_id":"c1","payment_cycle":3,"rent_price":1500.0,"user_id":"u1","property_id":"p1","created_by":"u2","updated_at":"2025-11-23T15:32:00.000Z"})"},
    {"agreement_all_absent", ModelType::Agreement, R"({})",
     R"({"agreement_id":null,"contract_id":null,"payment_cycle":null,"rent_price":null,"user_id":null,"property_id":null,"created_by":null,"updated_at":null})"},
    {"agreement_zero_and_empty_stay_present", ModelType::Agreement,
     R"({"agreement_id":"","payment_cycle":0,"rent_price":0.0,"created_by":null})",
     R"({"agreement_id":"","contract_id":null,"payment_cycle":0,"rent_price":0.0,"user_id":null,"property_id":null,"created_by":null,"updated_at":null})"},
    {"contract_full_flag_under_backend_key", ModelType::Contract,
     R"({"contract_id":"c1","user_id":"u1","tenant_id":"t1","property_id":"p1","property_type":"room",
         "contract_start_date":"2026-01-05T09:07:03.004","duration_preferred":true,
         "contract_end_date":"2027-01-05 00:00:00","contract_ended_on":null,"created_by":"u1",
         "updated_at":"2026-01-05T09:07:03.004005Z","government_contract_url":"/tmp/c.pdf"})",
     R"({"contract_id":"c1","user_id":"u1","tenant_id":"t1","property_id":"p1","property_type":"room","contract_start_date":"2026-01-05T09:07:03.004","duration_preferred":true,"contract_end_date":"2027-01-05T00:00:00.000","contract_ended_on":null,"created_by":"u1","updated_at":"2026-01-05T09:07:03.004005Z","government_contract_url":"/tmp/c.pdf"})"},
    {"contract_false_flag_and_offset_date", ModelType::Contract,
     R"({"contract_id":"c2","duration_preferred":false,"contract_start_date":"2026-03-01T12:00:00+03:00",
         "contract_ended_on":"yesterday"})",
     R"({"contract_id":"c2","user_id":null,"tenant_id":null,"property_id":null,"property_type":null,"contract_start_date":"2026-03-01T09:00:00.000Z","duration_preferred":false,"contract_end_date":null,"contract_ended_on":null,"created_by":null,"updated_at":null,"government_contract_url":null})"},
    {"contract_absent_flag", ModelType::Contract, R"({"contract_id":"c3","updated_at":"not a date"})",
     R"({"contract_id":"c3","user_id":null,"tenant_id":null,"property_id":null,"property_type":null,"contract_start_date":null,"duration_preferred":null,"contract_end_date":null,"contract_ended_on":null,"created_by":null,"updated_at":null,"government_contract_url":null})"},
    {"payment_full", ModelType::Payment,
     R"({"payment_id":"pay1","agreement_id":"a1","actual_payed_date":"2025-06-01","paid_amount":1500.5,
         "paid_for_cycle":2,"user_id":"u1","property_id":"p1","updated_at":"2025-06-01T10:00:00Z","created_by":"u3"})",
     R"({"payment_id":"pay1","agreement_id":"a1","actual_payed_date":"2025-06-01T00:00:00.000","paid_amount":1500.5,"paid_for_cycle":2,"user_id":"u1","property_id":"p1","updated_at":"2025-06-01T10:00:00.000Z","created_by":"u3"})"},
    {"property_with_owners_and_pictures", ModelType::Property,
     R"({"property_id":"p1","parent_id":"p0","user_id":"u1","property_name":"Room 101","property_area":20,
         "bedroom_count":1,"bathroom_count":0.5,"property_address":"Bole","property_type":"room",
         "property_condition":"underMaintenance",
         "owners":[{"id":"o1","name":"Abebe","email":null,"phone":"+251","ownershipPercentage":50,"isPrimary":true},
                   {"id":"o2","name":"","email":"x@y.z","phone":null,"ownershipPercentage":null,"isPrimary":false}],
         "property_picture_urls":["/tmp/a.jpg","https://cdn/b.jpg"],"created_by":"u1","updated_at":null})",
     R"({"property_id":"p1","parent_id":"p0","user_id":"u1","property_name":"Room 101","property_area":20.0,"bedroom_count":1.0,"bathroom_count":0.5,"property_address":"Bole","property_type":"room","property_condition":"underMaintenance","owners":[{"id":"o1","name":"Abebe","email":null,"phone":"+251","ownershipPercentage":50.0,"isPrimary":true},{"id":"o2","name":"","email":"x@y.z","phone":null,"ownershipPercentage":null,"isPrimary":false}],"property_picture_urls":["/tmp/a.jpg","https://cdn/b.jpg"],"created_by":"u1","updated_at":null})"},
    // Absent lists are stored as "[]" and come back as empty lists.
    {"property_without_owners_or_pictures", ModelType::Property,
     R"({"property_id":"p2","property_name":"Site","property_type":"site","owners":null})",
     R"({"property_id":"p2","parent_id":null,"user_id":null,"property_name":"Site","property_area":null,"bedroom_count":null,"bathroom_count":null,"property_address":null,"property_type":"site","property_condition":null,"owners":[],"property_picture_urls":[],"created_by":null,"updated_at":null})"},
    {"property_empty_lists_stay_empty", ModelType::Property,
     R"({"property_name":"","owners":[],"property_picture_urls":[]})",
     R"({"property_id":null,"parent_id":null,"user_id":null,"property_name":"","property_area":null,"bedroom_count":null,"bathroom_count":null,"property_address":null,"property_type":null,"property_condition":null,"owners":[],"property_picture_urls":[],"created_by":null,"updated_at":null})"},
    {"log_with_metadata", ModelType::PropertyLog,
     R"({"log_id":"l1","property_id":"p1","user_id":"u1","log_type":"expense","title":"Paint","description":"",
         "amount":250,"created_at":"2026-01-25T12:27:48.000","resolved_at":null,
         "metadata":{"vendor":"Kebede","receipt":[1,2],"paid":true},"updated_at":"2026-01-25T12:27:48.000"})",
     R"({"log_id":"l1","property_id":"p1","user_id":"u1","log_type":"expense","title":"Paint","description":"","amount":250.0,"created_at":"2026-01-25T12:27:48.000","resolved_at":null,"metadata":{"vendor":"Kebede","receipt":[1,2],"paid":true},"updated_at":"2026-01-25T12:27:48.000"})"},
    {"log_without_metadata", ModelType::PropertyLog, R"({"log_id":"l2","log_type":"ISSUE"})",
     R"({"log_id":"l2","property_id":null,"user_id":null,"log_type":"ISSUE","title":null,"description":null,"amount":null,"created_at":null,"resolved_at":null,"metadata":{},"updated_at":null})"},
    {"summary_count_any_case_and_counts_text", ModelType::SummaryCount,
     R"({"property_id":"p1","user_id":"u1","parent_id":null,"property_type":"Room",
         "property_counts":"{\"room\": 2.7, \"floor\": null}"})",
     R"({"property_id":"p1","user_id":"u1","parent_id":null,"property_type":"ROOM","property_counts":{"floor":0,"room":2}})"},
    {"summary_count_absent_counts", ModelType::SummaryCount,
     R"({"property_id":"p1","user_id":"u1","property_type":"site"})",
     R"({"property_id":"p1","user_id":"u1","parent_id":null,"property_type":"SITE","property_counts":{}})"},
    {"summary_count_total", ModelType::SummaryCountTotal,
     R"({"user_id":"u1","total_count_type":"assets","total_sites":1,"total_buildings":2,"total_floors":3,
         "total_rooms":4,"total_tenants":0})",
     R"({"user_id":"u1","total_count_type":"assets","total_sites":1,"total_buildings":2,"total_floors":3,"total_rooms":4,"total_tenants":0})"},
    {"tenant_empty_texts_distinct_from_absent", ModelType::Tenant,
     R"({"tenant_id":"t1","user_id":"u1","tenant_first_name":"Almaz","tenant_last_name":"","business_name":null,
         "tenant_phone":"0911","tenant_picture_url":"/tmp/p.png","tenant_id_url":"https://x/id.png",
         "property_id":null,"created_by":"u1","updated_at":"2025-12-01T10:58:49.123456Z"})",
     R"({"tenant_id":"t1","user_id":"u1","tenant_first_name":"Almaz","tenant_last_name":"","business_name":null,"tenant_phone":"0911","tenant_picture_url":"/tmp/p.png","tenant_id_url":"https://x/id.png","property_id":null,"created_by":"u1","updated_at":"2025-12-01T10:58:49.123456Z"})"},
    {"access_without_id_gets_user_and_property", ModelType::UserPropertyAccess,
     R"({"user_id":"u1","property_id":"p9"})",
     R"({"id":"u1_p9","user_id":"u1","property_id":"p9","updated_at":null})"},
    {"access_keeps_its_id", ModelType::UserPropertyAccess,
     R"({"id":"grant-7","user_id":"u1","property_id":"p9","updated_at":"2025-11-24T10:02:16.000Z"})",
     R"({"id":"grant-7","user_id":"u1","property_id":"p9","updated_at":"2025-11-24T10:02:16.000Z"})"},
};

// googletest finds this overload by argument type and prints the case name in failure output, in
// place of the raw bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

// Carries no state of its own; the case comes from `GetParam()`, and the adapters are looked up in
// the shared dictionary.
class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// Checks the intermediate forms as well as the end result, so a failure shows which half of the
// chain lost a value. The ASSERT lines stop the case before `value()` is called on a failed
// conversion.
TEST_P(RoundTripTest, RemoteToLocalAndBack) {
  const auto& c = GetParam();
  const auto& adapter = localModelDictionary().adapter(c.type);
  auto fromRemote = adapter.fromRemoteAny(Json::parse(c.in));
  // Unreadable dates must not make the conversion fail: the cases with "yesterday" and "not a
  // date" pass this check and show up as null in the final row.
  ASSERT_TRUE(fromRemote) << fromRemote.failure().message;
  const StoredRecord& stored = fromRemote.value();
  // The backend knows nothing of the local key, so a record built from its JSON must have none.
  // The visit is needed because `StoredRecord` is a variant over the model types.
  std::visit([](const auto& r) { EXPECT_FALSE(r.primaryKey.has_value()); }, stored);

  LocalRow local = adapter.toLocalAny(stored);
  // `localColumns()` also describes the local key in position 0, while the cells to be written
  // leave it out. With eight written cells the adapter has nine columns, and cell i belongs to
  // column i + 1. The size check comes first so that the loop cannot index past the column list.
  ASSERT_EQ(local.size() + 1, adapter.localColumns().size());
  for (size_t i = 0; i < local.size(); ++i) EXPECT_EQ(local[i].column, adapter.localColumns()[i + 1].column);

  // 42 is an arbitrary key. It differs from anything in the JSON, so finding it in the record
  // below proves that it was read from the key column of the row.
  auto fromLocal = adapter.fromLocalAny(readBack(local, 42));
  ASSERT_TRUE(fromLocal) << fromLocal.failure().message;
  std::visit([](const auto& r) { EXPECT_EQ(r.primaryKey, 42); }, fromLocal.value());

  // The expected text is parsed and dumped by the same library, which removes differences in
  // spacing and leaves keys, values and number kinds to compare. The local key 42 must not appear
  // in the result, since no `out` row has a field for it.
  EXPECT_EQ(adapter.toRemoteAny(fromLocal.value()).dump(), Json::parse(c.out).dump());
}

// The generator turns the case name into the test name, giving for example
// Models/RoundTripTest.RemoteToLocalAndBack/agreement_all_absent, which can be passed to the test
// filter to run one case.
INSTANTIATE_TEST_SUITE_P(Models, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// For these models the local row is exactly the backend row.
TEST(RoundTrip, LocalRowEqualsBackendRowWhereNoFieldDiffers) {
  // Contract, Property, PropertyLog and SummaryCount are in the table but not on this list. A
  // model belongs here if its local columns have the backend's names in the backend's order.
  for (auto type : {ModelType::Agreement, ModelType::Payment, ModelType::SummaryCountTotal, ModelType::Tenant,
                    ModelType::UserPropertyAccess}) {
    for (const auto& c : kRoundTrips) {
      // The table mixes models, and an adapter can convert just its own, so cases of other types
      // are passed over.
      if (c.type != type) continue;
      const auto& adapter = localModelDictionary().adapter(type);
      auto record = adapter.fromRemoteAny(Json::parse(c.in));
      ASSERT_TRUE(record);
      Json remote = adapter.toRemoteAny(record.value());
      LocalRow local = adapter.toLocalAny(record.value());
      // Equal sizes are what make `local[i]` valid in the loop below, which advances `i` once per
      // backend key.
      ASSERT_EQ(local.size(), remote.size()) << c.name;
      size_t i = 0;
      // The pairing goes by position, so swapping two columns in an adapter fails here even if the
      // set of names is still right.
      for (const auto& [key, value] : remote.items()) {
        EXPECT_EQ(local[i].column, key) << c.name;
        // A JSON null has to be stored as SQL NULL, not as an empty text or 0. Values that are
        // present are not compared here; the round trip above covers them.
        if (value.is_null()) {
          EXPECT_TRUE(sqlite::isNull(local[i].value)) << c.name << " " << key;
        }
        ++i;
      }
    }
  }
}

}  // namespace
