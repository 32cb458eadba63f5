/*
 * Builds payment rows and history figures from contracts, agreements and payments made in memory,
 * and compares them with amounts worked out by hand. Each test runs once per zone in kTestZones,
 * under a Gregorian or an Ethiopian fixture, so a result that shifts with the time zone fails in
 * some of the runs. Most row checks pass through expected(), which reduces the built rows to pairs
 * of amount and months. The figures test then combines several agreements and payments of two
 * contracts, to show which of them count towards one contract.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "tests/features/lease/RentZones.h"

namespace tenvora::test {
namespace {

using ContractRowsG = RentGregorian;
using ContractRowsE = RentEthiopian;
INSTANTIATE_TEST_SUITE_P(Zones, ContractRowsG, ::testing::ValuesIn(kTestZones));
INSTANTIATE_TEST_SUITE_P(Zones, ContractRowsE, ::testing::ValuesIn(kTestZones));

// Keeps the rows that isExpectedPayment accepts, in their order, so that a whole schedule compares
// with a literal list. Both optionals are dereferenced, so an expected row must carry an amount
// and a month count.
std::vector<std::pair<double, std::int64_t>> expected(const std::vector<PaymentModel>& rows) {
  std::vector<std::pair<double, std::int64_t>> out;
  for (const auto& r : rows)
    if (isExpectedPayment(r)) out.emplace_back(*r.paidAmount, *r.paidForCycle);
  return out;
}

TEST_P(ContractRowsG, ExpectedPaymentsFollowTheCycleAndPriceTheLastSlotProRata) {
  const auto contract = rentContract(day(2024, 1, 15), day(2024, 6, 1));
  const auto rows = buildContractPaymentRows(contract, rentAgreement(3, 3000), {});
  // Stops the test on a wrong count, because the lines below index both rows.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].paidAmount, 3000.0);
  EXPECT_EQ(rows[0].paidForCycle, 3);
  // The second slot starts on 15 April. One whole month to 15 May costs 3000 / 3 = 1000, and the
  // 17 days from 15 May to 1 June cost 1000 / 31 each, about 1548.39 in all. The begun month
  // counts as a month, hence 2 on the next line.
  EXPECT_DOUBLE_EQ(*rows[1].paidAmount, 1000 + 1000.0 / 31 * 17);
  EXPECT_EQ(rows[1].paidForCycle, 2);
  // The id joins the contract id and the slot's start in milliseconds, so the same slot gets the
  // same id on each build.
  EXPECT_EQ(rows[0].paymentId, "expected_c1_" + std::to_string(day(2024, 1, 15).millisecondsSinceEpoch()));
  EXPECT_FALSE(rows[0].actualPayedDate);
  EXPECT_EQ(rows[1].propertyId, "room-1");

  struct Case {
    const char* name;
    ContractModel contract;
    AgreementModel agreement;
    std::vector<PaymentModel> paid;
    std::vector<std::pair<double, std::int64_t>> slots;
  };
  // Without an agreement the slots are still there, monthly and priced 0. In the case of the
  // payment without months, that payment moves the start to 15 February, which leaves two months
  // to 15 April: less than the cycle of 3, so one slot of 2 x 100.
  const std::vector<Case> cases{
      {"no end date", rentContract(day(2024, 1, 15), std::nullopt), rentAgreement(1, 100), {}, {}},
      {"paid beyond the end", rentContract(day(2024, 1, 15), day(2024, 3, 15)), rentAgreement(1, 100),
       {paidOn(day(2024, 1, 15), 3)}, {}},
      {"no agreement", rentContract(day(2024, 1, 15), day(2024, 3, 15)), AgreementModel{}, {}, {{0, 1}, {0, 1}}},
      {"a payment without months moves one month", rentContract(day(2024, 1, 15), day(2024, 4, 15)),
       rentAgreement(3, 300), {paidOn(day(2024, 1, 15), std::nullopt)}, {{200, 2}}},
      {"a cycle of 0 counts as 1", rentContract(day(2024, 1, 15), day(2024, 3, 15)), rentAgreement(0, 100), {},
       {{100, 1}, {100, 1}}},
      // 7 x (450 / 7) is not 450 in doubles: a whole cycle costs the rent itself.
      {"a whole cycle costs the rent", rentContract(day(2024, 1, 1), day(2024, 8, 1)), rentAgreement(7, 450), {},
       {{450, 7}}},
      // From the 31st every slot starts on a month end (31 Jan, 29 Feb, 31 Mar, 30 Apr, 31 May), none is cut.
      {"a schedule from the 31st", rentContract(day(2024, 1, 31), day(2024, 6, 30)), rentAgreement(1, 3100), {},
       {{3100, 1}, {3100, 1}, {3100, 1}, {3100, 1}, {3100, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(expected(buildContractPaymentRows(c.contract, c.agreement, c.paid)), c.slots) << c.name;
  // A contract decades long grows with its months only.
  EXPECT_EQ(expected(buildContractPaymentRows(rentContract(day(2024, 1, 1), day(2084, 1, 1)), rentAgreement(12, 1), {})).size(), 60u);
}

TEST_P(ContractRowsG, FiguresOfTheHistoryPage) {
  const auto contract = rentContract(day(2024, 1, 15), day(2025, 1, 15));
  // Two agreements belong to the contract under test and a9 to another one, so a figure that mixes
  // contracts shows up as a wrong sum.
  const std::vector<AgreementModel> agreements{rentAgreement(1, 100, "a0"), rentAgreement(1, 500, "a1"),
                                               rentAgreement(1, 900, "a9", "other")};
  const std::vector<PaymentModel> payments{paidOn(day(2024, 3, 1), 2, "a1", 1000), paidOn(day(2024, 1, 20), std::nullopt, "a1", 500),
                                           paidOn(std::nullopt, 1, "a1", 77), paidOn(day(2024, 2, 1), 1, "a0", 100),
                                           paidOn(day(2024, 2, 1), 1, "a9", 900)};
  EXPECT_EQ(agreementOf(contract, agreements).agreementId, "a1");  // the last of the contract's
  EXPECT_EQ(agreementOf(rentContract(day(2024, 1, 1), std::nullopt, "none"), agreements), AgreementModel{});
  // 1000 + 500 from a1 and 100 from a0. The undated 77 and the 900 of the other contract stay out.
  EXPECT_EQ(totalCollectedFor(contract, agreements, payments), 1600.0);
  const auto row = buildContractRow(contract, agreements, payments);
  // Unlike the total, the months come from the current agreement a1 alone: 2, plus 1 for the
  // payment without a month count.
  EXPECT_EQ(row.durationPaidFor, 3);
  EXPECT_EQ(row.contractDuration, 12);
  EXPECT_EQ(row.payments[0].actualPayedDate, day(2024, 1, 20));  // paid ones first, by date
  // Twelve months less the three paid ones.
  EXPECT_EQ(expected(row.payments).size(), 9u);
  const auto open = buildContractRow(rentContract(day(2024, 1, 15), std::nullopt), agreements, payments);
  // Without an end date the row repeats the start as its end, which gives a duration of 0.
  EXPECT_EQ(open.endDate, open.startDate);
  EXPECT_EQ(open.contractDuration, 0);

  TenantModel t;
  t.tenantId = "t1";
  t.tenantFirstName = "Abebe";
  EXPECT_EQ(tenantNameOf(contract, {t}), "Abebe");
  EXPECT_EQ(tenantNameOf(contract, {}), translate("tenantName"));
  // A payment without a date sorts before a dated one, however old that is.
  EXPECT_EQ(compareByDate(paidOn(std::nullopt, 1), paidOn(day(1900, 1, 1), 1)), -1);

  struct Paid {
    std::optional<DateTime> end;
    std::int64_t cycles;
    bool full;
  };
  // A contract without an end is not fully paid even after 99 cycles, while one that ends before
  // it starts owes nothing and is full at 0.
  for (const auto& p : {Paid{day(2025, 1, 15), 12, true}, Paid{day(2025, 1, 15), 11, false}, Paid{std::nullopt, 99, false},
                        Paid{day(2023, 6, 1), 0, true}})
    EXPECT_EQ(isFullyPaid(rentContract(day(2024, 1, 15), p.end), p.cycles), p.full) << p.cycles;
}

TEST_P(ContractRowsG, TheGregorianYear) {
  EXPECT_EQ(calendarYearOf(day(2024, 9, 10)), 2024);
  EXPECT_EQ(calendarYearOf(day(2024, 9, 11)), 2024);
}

TEST_P(ContractRowsE, AnEthiopianYearLeaseAndTheEthiopianYear) {
  // The Ethiopian year 2017 begins on 11 September 2024, so the two neighbouring days fall in
  // different years here and in the same one in the Gregorian test.
  EXPECT_EQ(calendarYearOf(day(2024, 9, 10)), 2016);
  EXPECT_EQ(calendarYearOf(day(2024, 9, 11)), 2017);
  const auto rows = buildContractPaymentRows(rentContract(eth(2016, 1, 1), eth(2017, 1, 1)), rentAgreement(1, 1000), {});
  // The Ethiopian year has a short thirteenth month after its twelve of 30 days. It brings no slot
  // and no extra charge: twelve slots at the full rent.
  ASSERT_EQ(expected(rows).size(), 12u);
  for (const auto& slot : expected(rows)) EXPECT_EQ(slot, (std::pair<double, std::int64_t>{1000, 1}));
}

}  // namespace
}  // namespace tenvora::test
