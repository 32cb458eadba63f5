/*
 * Derives due dates, pro-rated amounts and plans of past payments from leases built in memory, and
 * checks them against worked dates and sums. The due tests pass contracts, agreements and payments
 * through computeUnitOccupancy and hand its result to DashboardCalculator, the path that dueOf
 * wraps for one lease on one unit. The planning tests call planPastPayments and pass its plan on
 * to the functions that decide the offer, the next step and the final payment. Everything runs in
 * each zone of kTestZones, and \"today\" is a parameter, so no result depends on the machine's
 * date.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/payments/domain/PastPayments.h"
#include "tests/features/lease/RentZones.h"

namespace tenvora::test {
namespace {

using DueSchedule = RentGregorian;
using DueScheduleEthiopian = RentEthiopian;
INSTANTIATE_TEST_SUITE_P(Zones, DueSchedule, ::testing::ValuesIn(kTestZones));
INSTANTIATE_TEST_SUITE_P(Zones, DueScheduleEthiopian, ::testing::ValuesIn(kTestZones));

// A room with just the fields these tests need; dueOf gives it the contract's property id so that
// the two match.
PropertyModel unit(const std::string& id, const std::string& name) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyName = name;
  p.propertyType = "room";
  return p;
}

// The due entries of one lease on one unit.
std::vector<DueEntry> dueOf(const ContractModel& c, const AgreementModel& a, const std::vector<PaymentModel>& paid,
                            std::vector<TenantModel> tenants = {}) {
  // The contract must have a property id, since it is dereferenced here. The default empty tenant
  // list leaves the contract's tenant unresolved.
  const auto occupancy = computeUnitOccupancy({a}, {c}, paid, {unit(*c.propertyId, "Room 1")}, tenants);
  return DashboardCalculator::buildDueEntries(contractDurationMonths, occupancy, paid);
}
// All n payments carry the same date, so a due date that moves with n shows that the months are
// added up and the payment dates are not used as the schedule.
std::vector<PaymentModel> monthly(int n, std::optional<std::int64_t> months = 1) {
  std::vector<PaymentModel> out;
  for (int i = 0; i < n; ++i) out.push_back(paidOn(day(2024, 1, 20), months));
  return out;
}

TEST_P(DueSchedule, TheWorkedExamples) {
  struct Case {
    const char* name;
    ContractModel contract;
    AgreementModel agreement;
    std::vector<PaymentModel> paid;
    DateTime due;
    std::optional<double> proRated;
    std::optional<int> proRatedCycle;
  };
  // In the first case three paid months lead from 15 January to 15 April, and the 15 days to the
  // 30th cost 3000 / 30 x 15 = 1500. In the second the monthly price is 9000 / 3 = 3000: two whole
  // months to 15 March cost 6000, and 16 of the 31 days to 15 April are added. The begun month
  // counts, so the cut quarter still has a cycle of 3.
  const std::vector<Case> cases{
      {"cut to 15 days", rentContract(day(2024, 1, 15), day(2024, 4, 30)), rentAgreement(1, 3000), monthly(3),
       day(2024, 4, 15), 1500.0, 1},
      {"a quarter cut to 2 months and 16 days", rentContract(day(2024, 1, 15), day(2024, 3, 31)), rentAgreement(3, 9000),
       {}, day(2024, 1, 15), 6000 + 3000.0 / 31 * 16, 3},
      {"paid to its duration", rentContract(day(2024, 1, 15), day(2024, 4, 15)), rentAgreement(1, 3000), monthly(3),
       day(2024, 4, 15), std::nullopt, std::nullopt},
      {"no end date", rentContract(day(2024, 1, 15), std::nullopt), rentAgreement(1, 3000), monthly(5), day(2024, 6, 15),
       std::nullopt, std::nullopt},
      {"undated payments count nothing, one without months counts one",
       rentContract(day(2024, 1, 15), day(2025, 1, 15)), rentAgreement(std::nullopt, 3000),
       {paidOn(std::nullopt, 4), paidOn(day(2024, 1, 15), std::nullopt)}, day(2024, 2, 15), std::nullopt, std::nullopt},
      {"a cycle of 0 is monthly", rentContract(day(2024, 1, 15), day(2024, 4, 30)), rentAgreement(0, 3000), monthly(3),
       day(2024, 4, 15), 1500.0, 1},
      // The end back from the backend as UTC text is the same 30 April in every zone.
      {"a UTC end date", rentContract(day(2024, 1, 15), DateTime::utc(2024, 4, 30)), rentAgreement(1, 3000), monthly(3),
       day(2024, 4, 15), 1500.0, 1},
  };
  for (const auto& c : cases) {
    const auto entries = dueOf(c.contract, c.agreement, c.paid);
    // A lease paid up to its end still gives one entry, so front() below has something to return.
    ASSERT_EQ(entries.size(), 1u) << c.name;
    const DueEntry& e = entries.front();
    EXPECT_EQ(e.dueDate, c.due) << c.name;
    EXPECT_EQ(e.proRatedCycle, c.proRatedCycle) << c.name;
    // Presence is compared before the value: if just one side has an amount this line fails, and
    // the next one does not dereference an empty optional.
    EXPECT_EQ(e.proRatedAmount.has_value(), c.proRated.has_value()) << c.name;
    if (c.proRated && e.proRatedAmount) { EXPECT_DOUBLE_EQ(*e.proRatedAmount, *c.proRated) << c.name; }
  }
  const auto entry = dueOf(rentContract(day(2024, 1, 15), day(2024, 4, 30)), rentAgreement(1, 3000), monthly(3)).front();
  EXPECT_EQ(entry.tenant.tenantFirstName, "Tenant");
  EXPECT_EQ(entry.propertyName, "Room 1");
  // The amount stays the full rent. The cut price of 1500 is held apart in proRatedAmount.
  EXPECT_EQ(entry.amount, 3000.0);
  EXPECT_EQ(entry.totalDurationPaidFor, 3);
  // Three months and 15 days count as four, the begun month included.
  EXPECT_EQ(entry.contractDuration, 4);
  // Paid past its end: still listed, due after the end, not pro-rated.
  const auto beyond = dueOf(rentContract(day(2024, 1, 15), day(2024, 3, 15)), rentAgreement(1, 3000), monthly(3));
  ASSERT_EQ(beyond.size(), 1u);
  // Three months from 15 January, one more than the contract has.
  EXPECT_EQ(beyond[0].dueDate, day(2024, 4, 15));
  EXPECT_FALSE(beyond[0].proRatedAmount);
}

TEST_P(DueSchedule, EntriesAreSortedAndTheWindowsCountFromToday) {
  // The lease that starts later comes first in the input, so the order checked below can only come
  // from sorting by due date.
  const std::vector<AgreementModel> agreements{rentAgreement(1, 10, "a1", "c1"), rentAgreement(1, 20, "a2", "c2")};
  const std::vector<ContractModel> contracts{rentContract(day(2024, 3, 1), std::nullopt, "c1"),
                                             rentContract(day(2024, 1, 1), std::nullopt, "c2")};
  auto second = contracts[1];
  // Moves the second lease to a unit of its own; both contracts are built on room-1.
  second.propertyId = "room-2";
  const auto occupancy =
      computeUnitOccupancy(agreements, {contracts[0], second}, {}, {unit("room-1", "A"), unit("room-2", "B")}, {});
  const auto entries = DashboardCalculator::buildDueEntries(contractDurationMonths, occupancy, {});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].contract.contractId, "c2");

  DueEntry e;
  const DateTime today = day(2024, 3, 10);
  struct Window {
    DateTime due;
    bool soon, dueToday, overdue;
  };
  // The windows compare calendar days and not times. 18:00 today is due today and not soon, and
  // 23:00 yesterday is already overdue. The soon window reaches three days ahead: 13 March is in,
  // 14 March is out.
  for (const auto& w : {Window{day(2024, 3, 10, 18), false, true, false}, Window{day(2024, 3, 13), true, false, false},
                        Window{day(2024, 3, 14), false, false, false}, Window{day(2024, 3, 9, 23), false, false, true}}) {
    e.dueDate = w.due;
    EXPECT_EQ(DashboardCalculator::isDueSoon(e, today), w.soon) << w.due.toIso8601();
    EXPECT_EQ(DashboardCalculator::isDueToday(e, today), w.dueToday) << w.due.toIso8601();
    EXPECT_EQ(DashboardCalculator::isOverdue(e, today), w.overdue) << w.due.toIso8601();
  }
  // With nothing paid the leases are due on their start dates, 1 January and 1 March, so January
  // holds one of them.
  EXPECT_EQ(DashboardCalculator::dueEntriesInMonth(entries, day(2024, 1, 31)).size(), 1u);
  // The dates lie on both sides of the start of March and at its last hour, to test the edges of
  // the month.
  const std::vector<PaymentModel> paid{paidOn(day(2024, 3, 2), 1, "a1", 500), paidOn(day(2024, 2, 28), 1, "a1", 700),
                                       paidOn(day(2024, 3, 31, 23), 1, "a2", 0)};
  // February's 700 is left out. The payment of 0 is kept as an item of its own, and the items stay
  // in input order.
  EXPECT_EQ(DashboardCalculator::collectedInMonth(paid, day(2024, 3, 15)), (std::vector<double>{500, 0}));
  EXPECT_TRUE(isRoomNode(unit("r", "r")));
  EXPECT_EQ(DashboardTotals::empty(), DashboardTotals{});
}

// Follows one plan through its whole use: the plan, the offer, the edited final payment and the
// step after the answer. Two variants then remove the final payment and the plan itself.
TEST_P(DueSchedule, PastPaymentsPlanFullCyclesAndTheCutLastOne) {
  const auto contract = rentContract(day(2024, 1, 1), day(2024, 7, 15));
  const auto agreement = rentAgreement(3, 900);
  // By December the lease is over. Its full quarters start on 1 January and 1 April, and the 14
  // days from 1 July to 15 July remain for the final payment.
  const auto plan = planPastPayments(agreement, contract, {agreement}, {}, day(2024, 12, 1));
  ASSERT_EQ(plan.payments.size(), 2u);
  EXPECT_EQ(plan.payments[0].actualPayedDate, day(2024, 1, 1));
  EXPECT_EQ(plan.payments[1].actualPayedDate, day(2024, 4, 1));
  EXPECT_EQ(plan.payments[1].paidAmount, 900.0);
  EXPECT_EQ(plan.payments[1].paidForCycle, 3);
  EXPECT_EQ(plan.payments[1].propertyId, "room-1");
  ASSERT_TRUE(plan.finalPayment);
  // The end comes first and the slot's start second. 300 is the price of one month, 900 / 3.
  const ProRating cut = proRateUntil(day(2024, 7, 15), day(2024, 7, 1), 300);
  EXPECT_EQ(plan.finalPayment->actualPayedDate, day(2024, 7, 1));
  EXPECT_DOUBLE_EQ(*plan.finalPayment->paidAmount, cut.amount);
  EXPECT_EQ(plan.finalPayment->paidForCycle, cut.cycle);
  // Two full cycles and the final payment make three.
  EXPECT_EQ(decideOffer(plan), (PastPaymentOffer{true, 3}));

  // The final sheet: typed values, or the planned ones when the text does not read; the final payment last.
  const auto merged = mergeFinalPayment(plan.payments, *plan.finalPayment, "1,250.50", "x", day(2024, 12, 1));
  // The typed amount reads with its thousands comma, as 1250.5. The \"x\" typed for the months
  // does not read, so the planned months stay.
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged.back().paidAmount, 1250.5);
  EXPECT_EQ(merged.back().paidForCycle, plan.finalPayment->paidForCycle);
  EXPECT_EQ(afterOfferAnswer(plan, true), PastPaymentStep::adjustFinal);
  EXPECT_EQ(afterOfferAnswer(plan, false), PastPaymentStep::single);
  // A dismissed question counts as a no.
  EXPECT_EQ(afterOfferAnswer(plan, std::nullopt), PastPaymentStep::single);

  // This end falls on a cycle boundary, so nothing is left to cut. Without a final payment a yes
  // leads straight to the bulk step, with no amount to adjust.
  const auto exact = planPastPayments(agreement, rentContract(day(2024, 1, 1), day(2024, 7, 1)), {agreement}, {},
                                      day(2024, 12, 1));
  EXPECT_EQ(exact.payments.size(), 2u);
  EXPECT_FALSE(exact.finalPayment);
  EXPECT_EQ(afterOfferAnswer(exact, true), PastPaymentStep::bulk);
  // On a day before the start nothing is due yet, so there is nothing to offer.
  const auto future = planPastPayments(agreement, contract, {agreement}, {}, day(2023, 12, 1));
  EXPECT_EQ(decideOffer(future), (PastPaymentOffer{false, 0}));
}

TEST_P(DueSchedule, PaidCyclesCountOnePerUnsetPaymentAndTheCountSeesOneAgreement) {
  // A start on the 31st has no matching day in shorter months, so a schedule that adds a month to
  // the previous due date would slip to the 29th or 30th and stay there.
  const auto contract = rentContract(day(2024, 1, 31), day(2025, 1, 31));
  const auto agreement = rentAgreement(1, 100);
  const auto older = rentAgreement(1, 100, "a0");
  // A payment without months counts one, as in the due schedule: the plan does not record that month again.
  const std::vector<PaymentModel> paid{paidOn(day(2024, 2, 1), std::nullopt), paidOn(day(2024, 2, 1), 1, "a0")};
  // The plan sees both agreements. Their two payments cover January and February, so it begins
  // with 31 March and reaches 31 May before 15 June.
  const auto plan = planPastPayments(agreement, contract, {agreement, older}, paid, day(2024, 6, 15));
  ASSERT_EQ(plan.payments.size(), 3u);
  // Due dates from the start, on the month ends: 31 March, 30 April, 31 May.
  EXPECT_EQ(plan.payments[0].actualPayedDate, day(2024, 3, 31));
  EXPECT_EQ(plan.payments[1].actualPayedDate, day(2024, 4, 30));
  EXPECT_EQ(plan.payments[2].actualPayedDate, day(2024, 5, 31));
  // Only this agreement's payment counts: due 29 February, four months begun by 15 June.
  EXPECT_EQ(countDueCycles(agreement, contract, paid, day(2024, 6, 15)).count, 4);
  // Four cycles are more than one, so the count and the yes-or-no question agree.
  EXPECT_TRUE(hasSeveralDueCycles(agreement, contract, paid, day(2024, 6, 15)));
  // On 20 February the next due date, the 29th, is still ahead.
  EXPECT_EQ(countDueCycles(agreement, contract, paid, day(2024, 2, 20)).count, 0);
  // A cycle of 0 is one month: the plan ends.
  EXPECT_EQ(planPastPayments(rentAgreement(0, 10), contract, {}, {}, day(2024, 4, 1)).payments.size(), 3u);
}

TEST_P(DueScheduleEthiopian, AnEthiopianYearLeaseIsDueMonthByMonth) {
  const auto contract = rentContract(eth(2016, 1, 1), eth(2017, 1, 1));
  const auto agreement = rentAgreement(1, 1000);
  std::vector<PaymentModel> paid;
  // Pays the first eleven Ethiopian months, each on its second day, which leaves the twelfth as
  // the one that is due.
  for (int i = 0; i < 11; ++i) paid.push_back(paidOn(eth(2016, 1 + i, 2), 1));
  const auto entries = dueOf(contract, agreement, paid);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].dueDate, eth(2016, 12, 1));
  // The last slot runs from the first day of month 12 to the new year, across the short thirteenth
  // month, and still counts as one whole month at the full price.
  EXPECT_FALSE(entries[0].proRatedAmount);
  EXPECT_EQ(entries[0].contractDuration, 12);
  // Months 1 to 4 have begun by the 15th of the fourth.
  EXPECT_EQ(planPastPayments(agreement, contract, {agreement}, {}, eth(2016, 4, 15)).payments.size(), 4u);
}

}  // namespace
}  // namespace tenvora::test
