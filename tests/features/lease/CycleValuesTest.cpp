// A month count arrives as JSON text another user wrote: whatever its JSON type, the parsed row reads only a
// whole number of the column's range, and a refused value leaves the stored one as it was.
#include "core/foundation/ValueBounds.h"
#include "tests/features/lease/LeaseFixture.h"

namespace tenvora::test {
namespace {

// Feeds the same text to both models, because their ranges differ at one point: 0 is a valid count
// of paid months but not a valid payment cycle.
TEST(CycleValues, ParsedRowsReadOnlyWholeMonthsInRange) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> cycle;  // none: the agreement row does not read
    std::optional<std::int64_t> paid;   // none: the payment row does not read
  };
  // The bounds are tried from both sides, 1200 against 1201 and 0 against -1. 1.0 is refused
  // although it is whole, since JSON reads it as a floating-point number. The last value is the
  // largest unsigned 64-bit integer, which a plain cast to a signed one would turn into -1.
  const Case cases[] = {
      {"0", std::nullopt, 0}, {"-1", std::nullopt, std::nullopt}, {"1201", std::nullopt, std::nullopt},
      {"\"1\"", std::nullopt, std::nullopt}, {"1.5", std::nullopt, std::nullopt}, {"1.0", std::nullopt, std::nullopt},
      {"1", 1, 1}, {"1200", 1200, 1200}, {"18446744073709551615", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The text goes in without added quotes, so the JSON parser decides its type.
    const auto agreement = parseBackendJson(std::string(R"({"agreement_id":"a","payment_cycle":)") + c.text + "}");
    const auto payment = parseBackendJson(std::string(R"({"payment_id":"p","paid_for_cycle":)") + c.text + "}");
    // The JSON itself must parse, so that a refusal below comes from fromJson and not from the
    // parser.
    ASSERT_TRUE(agreement && payment);
    const auto a = AgreementModel::fromJson(*agreement);
    ASSERT_EQ(a.ok(), c.cycle.has_value());
    if (a.ok()) {
      EXPECT_EQ(a.value().paymentCycle, c.cycle);
    }
    const auto p = PaymentModel::fromJson(*payment);
    ASSERT_EQ(p.ok(), c.paid.has_value());
    if (p.ok()) {
      EXPECT_EQ(p.value().paidForCycle, c.paid);
    }
  }
}

class CycleWrittenByAMember : public LeaseFixture {};

// Stores a cycle of 3 locally by a first fetch, lets a member set 0 on the backend, then fetches
// again. The zero must neither replace the 3 nor make the agreement row disappear.
TEST_F(CycleWrittenByAMember, ZeroLeavesTheStoredCycle) {
  const auto member = harness->staff("member@example.com", owner.userId, "manager");
  auto memberClient = harness->makeClient();
  ASSERT_TRUE(runTask(memberClient->signInWithPassword(member.email, member.password)).ok());
  onBackend(property("room-1"));
  harness->backend().adminInsert("user_property_access",
                                 Json{{"id", member.userId + "_room-1"}, {"user_id", member.userId}, {"property_id", "room-1"}});
  onBackend(tenant("tenant-1", "room-1"));
  onBackend(contract("contract-1", "room-1", "tenant-1"));
  Agreement a = agreement("agreement-1", "contract-1", "room-1");
  a.paymentCycle = 3;
  onBackend(a);
  ASSERT_TRUE(runTask(repo->getLeases(true)).ok());
  ASSERT_EQ(local<Agreement>().size(), 1u);
  // Without a stored 3 at this point the check after the second fetch would prove nothing.
  ASSERT_EQ(local<Agreement>().front().paymentCycle, 3);

  RestQuery change("lease_agreements");
  change.eq("agreement_id", "agreement-1");
  // The write has to succeed, because it is the reading side that is tested.
  ASSERT_TRUE(runTask(memberClient->rest().update(change, Json{{"payment_cycle", 0}})).ok());
  ASSERT_TRUE(runTask(repo->getLeases(true)).ok());
  ASSERT_EQ(local<Agreement>().size(), 1u);
  EXPECT_EQ(local<Agreement>().front().paymentCycle, 3);
  // The ledger is a second way to the same agreement and must show the kept value too.
  const auto ledger = runTask(repo->getLedgerData(std::nullopt));
  ASSERT_TRUE(ledger.ok());
  ASSERT_EQ(ledger.value().agreements.size(), 1u);
  EXPECT_EQ(ledger.value().agreements.front().paymentCycle, 3);
}

}  // namespace
}  // namespace tenvora::test
