/*
 * Checks the rent arithmetic and the overstay rules against worked amounts, in the Gregorian and
 * in the Ethiopian calendar. The two instantiations run each test once per zone in kTestZones, so
 * a result that shifts with the local clock fails in at least that zone's run. Dates are built
 * inside the test bodies, after the fixture has set zone and calendar. Expected sums are written
 * as the formula, monthly rent divided by the days of the month times the days used.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "features/lease/domain/rent/Overstay.h"
#include "features/lease/domain/rent/RentMath.h"
#include "tests/features/lease/RentZones.h"

namespace tenvora::test {
namespace {

INSTANTIATE_TEST_SUITE_P(Zones, RentGregorian, ::testing::ValuesIn(kTestZones));
INSTANTIATE_TEST_SUITE_P(Zones, RentEthiopian, ::testing::ValuesIn(kTestZones));

TEST_P(RentGregorian, DaysMonthsAndContractLengths) {
  // Only about 30 days and two hours pass between these two times; the count goes by calendar
  // dates, not by elapsed hours.
  EXPECT_EQ(wholeDaysBetween(day(2024, 3, 1, 23), day(2024, 4, 1, 1)), 31);  // March keeps 31 days over a clock change
  EXPECT_EQ(wholeDaysBetween(day(2024, 4, 1), day(2024, 3, 1)), -31);
  EXPECT_EQ(wholeDaysBetween(DateTime::utc(2024, 4, 30), day(2024, 4, 30, 22)), 0);  // a UTC date is its own day
  // A month counts once the same day number is reached: 14 February is one day short of it, 15
  // February completes it.
  EXPECT_EQ(wholeMonthsUntil(day(2024, 1, 15), day(2024, 2, 14)), 0);
  EXPECT_EQ(wholeMonthsUntil(day(2024, 1, 15), day(2024, 2, 15)), 1);
  EXPECT_EQ(wholeMonthsUntil(day(2024, 1, 15), day(2034, 1, 15)), 120);
  // An end before the start gives 0 months, whereas the day count above turns negative.
  EXPECT_EQ(wholeMonthsUntil(day(2024, 3, 1), day(2024, 1, 1)), 0);
  struct Length {
    std::optional<DateTime> end;
    int months;
  };
  // A started month counts as a full one. From 15 January, 15 March is exactly 2 months, 16 March
  // opens a third, and 10 March is one month and some days, so 2. No end, or an end before the
  // start, gives 0.
  for (const auto& l : {Length{day(2024, 3, 16), 3}, Length{day(2024, 3, 15), 2}, Length{day(2024, 3, 10), 2},
                        Length{std::nullopt, 0}, Length{day(2023, 12, 1), 0}})
    EXPECT_EQ(contractDurationMonths(rentContract(day(2024, 1, 15), l.end)), l.months)
        << (l.end ? l.end->toIso8601() : "no end");
}

TEST_P(RentGregorian, ProRatingPricesWholeMonthsThenTheDaysOfTheMonthTheyFallIn) {
  struct Case {
    DateTime end, from;
    double monthly;
    ProRating expected;
  };
  // For 15 January to 31 March, two whole months reach 15 March and 16 days remain, priced at 3000
  // / 31 each; the started month makes the cycle 3. An end on or before the start costs nothing
  // and has cycle 0.
  const std::vector<Case> cases{
      {day(2024, 4, 30), day(2024, 4, 15), 3000, {1500.0, 1, "15 Days"}},
      {day(2024, 3, 31), day(2024, 1, 15), 3000, {3000.0 * 2 + 3000.0 / 31 * 16, 3, "2 Months & 16 Days"}},
      {day(2024, 5, 15), day(2024, 4, 15), 3000, {3000.0, 1, "1 Month"}},
      {day(2024, 6, 30), day(2024, 6, 29), 900, {900.0 / 30, 1, "1 Day"}},
      {day(2024, 4, 15), day(2024, 4, 15), 3000, {0.0, 0, "0 Days"}},
      {day(2024, 4, 1), day(2024, 4, 15), 3000, {0.0, 0, "0 Days"}},
      // An end date read back from the backend as UTC text is the same day in every zone.
      {DateTime::utc(2024, 4, 30), day(2024, 4, 15), 3000, {1500.0, 1, "15 Days"}},
  };
  for (const auto& c : cases) {
    const ProRating got = proRateUntil(c.end, c.from, c.monthly);
    EXPECT_DOUBLE_EQ(got.amount, c.expected.amount) << c.expected.breakdown;
    EXPECT_EQ(got.cycle, c.expected.cycle) << c.expected.breakdown;
    EXPECT_EQ(got.breakdown, c.expected.breakdown);
  }
}

TEST_P(RentGregorian, ASchedueFromThe31stKeepsItsMonthEndsWithTheStartAsAnchor) {
  const DateTime start = day(2024, 1, 31);
  const DateTime from = addMonths(start, 2);  // 31 March
  // The month after 31 March ends on 30 April; the rest is 15 days of May's 31.
  const ProRating anchored = proRateUntil(day(2024, 5, 15), from, 3100, start);
  EXPECT_EQ(anchored.breakdown, "1 Month & 15 Days");
  // The days are divided by May's 31 although the remainder starts on 30 April.
  EXPECT_DOUBLE_EQ(anchored.amount, 3100 + 3100.0 / 31 * 15);
  // From the 29th of a chained step, the anchor puts the boundaries back on the month ends.
  const ProRating fromStart = proRateUntil(day(2024, 3, 31), day(2024, 1, 31), 3100, start);
  EXPECT_EQ(fromStart.breakdown, "2 Months");
}

TEST_P(RentGregorian, OverstayCountsWallClockDaysAndTheCycleAfterThePaidPeriod) {
  const auto contract = rentContract(day(2024, 3, 1), day(2025, 3, 1));
  const auto agreement = rentAgreement(1, 3000);
  // The paid period ends on 1 May: the first payment covers one month, the one without a month
  // count adds one more, and the undated one for 5 months is ignored.
  const std::vector<PaymentModel> payments{paidOn(day(2024, 3, 2), 1), paidOn(day(2024, 4, 2), std::nullopt),
                                           paidOn(std::nullopt, 5)};
  const auto decision = computeOverstay(agreement, payments, contract, day(2024, 5, 11, 12));
  EXPECT_FALSE(decision.endAtOnce);
  EXPECT_EQ(decision.overstayDays, 10);  // 10.5 days, truncated
  EXPECT_EQ(decision.cycleDays, 31);
  EXPECT_DOUBLE_EQ(decision.cost, 3000.0 / 31 * 10);
  // On the very day the paid period ends there is nothing to charge, so the contract can end at
  // once.
  EXPECT_TRUE(computeOverstay(agreement, payments, contract, day(2024, 5, 1)).endAtOnce);
  // March across its clock change still has 31 days; an unreadable amount falls back to the cost.
  const auto march = computeOverstay(agreement, {}, contract, day(2024, 4, 1));
  EXPECT_EQ(march.overstayDays, 31);
  EXPECT_EQ(march.cycleDays, 31);
  const auto noRent = computeOverstay(rentAgreement(std::nullopt, std::nullopt), {}, contract, day(2024, 3, 20));
  EXPECT_FALSE(noRent.endAtOnce);
  EXPECT_EQ(noRent.cost, 0.0);
  // Grouping commas and surrounding blanks are accepted; empty or malformed text gives the
  // fallback passed as second argument.
  EXPECT_EQ(readBackAmount("1,250.50", decision.cost), 1250.5);
  EXPECT_EQ(readBackAmount("", decision.cost), decision.cost);
  EXPECT_EQ(readBackAmount("1.2.3", 7.0), 7.0);
  EXPECT_EQ(readBackInteger(" 4 ", 1), 4);
  EXPECT_EQ(readBackInteger("four", 1), 1);

  // The fee is booked as one cycle at the typed amount, so the agreement's own cycle of 3 and rent
  // of 9000 must not carry over.
  const auto fee = overstayPayment(contract, rentAgreement(3, 9000), 1250.5, day(2024, 5, 11, 12));
  EXPECT_EQ(fee.agreement.paymentCycle, 1);
  EXPECT_EQ(fee.agreement.rentPrice, 1250.5);
  EXPECT_EQ(fee.payment.paidForCycle, 1);
  EXPECT_EQ(fee.payment.actualPayedDate, day(2024, 5, 11, 12));
  EXPECT_EQ(fee.payment.propertyId, "room-1");
  EXPECT_EQ(fee.itemId, "c1");
  EXPECT_EQ(endedContract(contract, day(2024, 5, 11)).contractEndedOn, day(2024, 5, 11));
}

TEST_P(RentEthiopian, MonthsFollowTheEthiopianCalendar) {
  const DateTime start = eth(2016, 1, 1);
  // A full year is 12 months although the calendar has a short thirteenth; its days do not form a
  // rent month.
  EXPECT_EQ(contractDurationMonths(rentContract(start, eth(2017, 1, 1))), 12);
  EXPECT_EQ(wholeMonthsUntil(start, eth(2016, 12, 30)), 11);
  // One month runs from 2/1 to 3/1, then 15 days of a 30-day month: 3000 + 1500 = 4500.
  const ProRating cut = proRateUntil(eth(2016, 3, 16), eth(2016, 2, 1), 3000, start);
  EXPECT_EQ(cut.breakdown, "1 Month & 15 Days");
  EXPECT_DOUBLE_EQ(cut.amount, 3000 + 3000.0 / 30 * 15);
  // Whole days stay Gregorian days: Pagume holds 5 or 6 of them.
  EXPECT_EQ(wholeDaysBetween(eth(2015, 13, 1), eth(2016, 1, 1)), 6);
}

}  // namespace
}  // namespace tenvora::test
