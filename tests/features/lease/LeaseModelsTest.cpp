/*
 * Checks how the lease models are read from backend rows and from stored records, and how they are
 * written back. Backend rows go through fromJson, where a value of the wrong kind fails the read
 * while some missing fields take a default. The record tests cover the defaults of stored forms,
 * the time stamp put on writes, partial copies and the counting of paid months. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include "core/foundation/MonthCounts.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {
namespace {

// A complete row that reads without error, from which cases change one key at a time. Three fields
// are null and not left out, so reading it whole also shows that null is accepted there.
Json contractRow() {
  return Json{{"contract_id", "c1"}, {"user_id", "u1"}, {"tenant_id", "t1"}, {"property_id", "p1"},
              {"property_type", "room"}, {"contract_start_date", "2026-01-01T00:00:00.000Z"},
              {"duration_preferred", true}, {"contract_end_date", nullptr}, {"contract_ended_on", nullptr},
              {"created_by", "u1"}, {"updated_at", "2025-12-31T10:00:00.000Z"}, {"government_contract_url", nullptr}};
}

TEST(LeaseRows, ReadTheirKindsAndFailOnTheWrongOne) {
  struct Case {
    const char* name;
    std::function<bool()> holds;
  };
  auto agreement = [](Json rent) {
    return AgreementModel::fromJson(Json{{"agreement_id", "a1"}, {"rent_price", rent}, {"payment_cycle", 3}});
  };
  auto withContract = [](const char* key, Json value) {
    Json row = contractRow();
    // A discarded value stands for "no such key", which keeps a missing field apart from one that
    // is present and null.
    if (value.is_discarded()) row.erase(key);
    else row[key] = value;
    return ContractModel::fromJson(row);
  };
  const Json missing = Json::value_t::discarded;
  // The two money fields differ: rent_price takes the text "1500" as 1500.0, while paid_amount
  // fails on the text "900" and takes the number 900. A paid_for_cycle of 1.5 fails and is not cut
  // to 1.
  const std::vector<Case> cases{
      {"numeric rent text", [&] { return agreement("1500").value().rentPrice == 1500.0; }},
      {"rent number", [&] { return agreement(1200).value().rentPrice == 1200.0; }},
      {"rent text that is no number", [&] { return !agreement("abc").ok(); }},
      {"unknown unit type is a site",
       [&] { return withContract("property_type", "garage").value().propertyType == PropertyType::site; }},
      {"no unit type stays unset", [&] { return !withContract("property_type", missing).value().propertyType; }},
      {"no start date fails", [&] { return !withContract("contract_start_date", missing).ok(); }},
      {"start date that is no date fails", [&] { return !withContract("contract_start_date", "soon").ok(); }},
      {"no duration flag is false", [&] { return !withContract("duration_preferred", missing).value().isDurationPreferred; }},
      {"a number where a text belongs fails", [&] { return !withContract("tenant_id", 5).ok(); }},
      {"tenant without first name", [] { return TenantModel::fromJson(Json{{"tenant_id", "t"}}).value().tenantFirstName == ""; }},
      {"whole paid amount is a real",
       [] { return PaymentModel::fromJson(Json{{"paid_amount", 900}}).value().paidAmount == 900.0; }},
      {"paid amount as text fails", [] { return !PaymentModel::fromJson(Json{{"paid_amount", "900"}}).ok(); }},
      {"fractional cycle fails", [] { return !PaymentModel::fromJson(Json{{"paid_for_cycle", 1.5}}).ok(); }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.holds()) << c.name;
  const auto full = ContractModel::fromJson(contractRow()).value();
  EXPECT_EQ(full.contractStartDate, DateTime::utc(2026, 1, 1));
  EXPECT_EQ(full.updatedAt, DateTime::utc(2025, 12, 31, 10));  // the backend's time is kept on reading
}

TEST(LeaseRecords, StoredFormsTakeTheirDefaultsAndEveryWriteIsStamped) {
  const DateTime now = DateTime::local(2026, 3, 10, 9, 30);
  Contract stored;
  stored.contractId = "c1";
  // The missing start date becomes the time passed in. The same gap in a backend row is an error,
  // as the row cases show.
  const auto contract = ContractModel::fromStoredRecord(stored, now);
  EXPECT_EQ(contract.contractStartDate, now);
  EXPECT_FALSE(contract.isDurationPreferred);
  Tenant tenant;
  tenant.tenantId = "t1";
  EXPECT_EQ(TenantModel::fromStoredRecord(tenant).tenantLastName, "");

  // An old stamp tells the two write forms apart: toStored replaces it with the given time,
  // toStoredAsIs carries it through.
  ContractModel old = contract;
  old.updatedAt = DateTime::local(2025, 3, 10);
  EXPECT_EQ(old.toStored(now).updatedAt, now);
  EXPECT_EQ(old.toStoredAsIs().updatedAt, DateTime::local(2025, 3, 10));
}

TEST(LeaseRecords, CopyWithNeverClearsAndKeepsWhatItCannotChange) {
  TenantModel t;
  t.tenantId = "t1";
  t.tenantFirstName = "Abebe";
  t.propertyId = "room-1";
  // A field left out of the argument means "keep", so clearing one takes a direct assignment to
  // the member.
  const auto moved = t.copyWith({.tenantPictureUrl = "pic.jpg"});
  EXPECT_EQ(moved.propertyId, "room-1");
  EXPECT_EQ(moved.tenantPictureUrl, "pic.jpg");
  ContractModel c;
  c.tenantId = "t1";
  c.propertyId = "room-1";
  const auto ended = c.copyWith({.contractEndedOn = DateTime::utc(2026, 2, 1)});
  EXPECT_EQ(ended.tenantId, "t1");
  EXPECT_EQ(ended.propertyId, "room-1");
  EXPECT_FALSE(ended.isOpen());
}

TEST(LeaseRecords, AnUnsetCycleCountsOneMonthAndTheEmptyPaymentIsZero) {
  // Unset and zero are different: an unset cycle adds 1 month, a cycle of 0 adds none. The empty
  // payment therefore carries an explicit 0, or it would count as a paid month.
  PaymentModel p;
  EXPECT_EQ(plusPaidMonths(0, p), 1);
  p.paidForCycle = 0;
  EXPECT_EQ(plusPaidMonths(0, p), 0);
  p.paidForCycle = 3;
  EXPECT_EQ(plusPaidMonths(0, p), 3);
  EXPECT_EQ(emptyPayment().paidAmount, 0.0);
  EXPECT_EQ(emptyPayment().paidForCycle, 0);
  EXPECT_EQ(emptyPayment().paymentId, "");
  EXPECT_FALSE(emptyPayment().actualPayedDate);
}

}  // namespace
}  // namespace tenvora
