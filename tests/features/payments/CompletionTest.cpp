/*
 * Checks the date and month arithmetic behind the end of a lease: whether it is fully paid, when a
 * renewal or extension may start, and which terms carry over. The functions take the current day
 * as an argument where they need it, so fixed dates give fixed results. The parameterized tests
 * run once for each test zone, because adding days or months to local times can go wrong around
 * clock changes. The choice made by one renewal step is passed to the next.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/Extension.h"
#include "features/payments/domain/ContractCompletion.h"
#include "tests/features/lease/RentZones.h"

namespace tenvora::test {
namespace {

using Completion = RentGregorian;
INSTANTIATE_TEST_SUITE_P(Zones, Completion, ::testing::ValuesIn(kTestZones));

TEST_P(Completion, FullyPaidWhenTheMonthsOrThePaidPeriodReachTheEnd) {
  struct Case {
    const char* name;
    std::optional<DateTime> end;
    std::vector<PaymentModel> paid;
    bool full;
  };
  // The contract starts on 15 January 2024. Two payments of 6 months give the 12 that reach 15
  // January 2025, while 11 months stop short. A payment without a start date adds nothing, even
  // with 12 months on it. Without an end date nothing can be fully paid, and an end before the
  // start needs no payment at all.
  const std::vector<Case> cases{
      {"months reached", day(2025, 1, 15), {paidOn(day(2024, 1, 15), 6), paidOn(day(2024, 7, 15), 6)}, true},
      {"a month short", day(2025, 1, 15), {paidOn(day(2024, 1, 15), 11)}, false},
      // A payment without its months counts one, as in the due schedule.
      {"payments without months", day(2024, 3, 15), {paidOn(day(2024, 1, 15), std::nullopt), paidOn(day(2024, 2, 15), std::nullopt)}, true},
      {"undated payments count nothing", day(2024, 3, 15), {paidOn(std::nullopt, 12)}, false},
      {"no end date", std::nullopt, {paidOn(day(2024, 1, 15), 12)}, false},
      {"end before start", day(2023, 1, 1), {}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(isContractFullyPaid(rentContract(day(2024, 1, 15), c.end), c.paid), c.full) << c.name;
}

TEST_P(Completion, RenewalStartsTheDayAfterAtTheSameTimeAndKeepsTheTerms) {
  ContractModel old = rentContract(day(2024, 3, 9, 10, 30), day(2025, 3, 9, 10, 30));
  // These three values are set so that the checks below can tell a copied field from a cleared
  // one.
  old.isDurationPreferred = true;
  old.userId = "owner";
  old.contractEndedOn = day(2025, 3, 1);
  // The day after 9 March 2025 keeps 10:30, also where the clocks change that night.
  const auto choice = initialRenewalChoice(old, day(2025, 3, 5));
  EXPECT_EQ(choice.selected, day(2025, 3, 10, 10, 30));
  EXPECT_TRUE(choice.dayAfterSelected);
  EXPECT_FALSE(choice.todaySelected);
  // Both flags compare calendar days, not times: 8:00 today and 10:30 on the day after the end
  // both fall on 10 March, so both are true.
  const auto today = chooseToday(choice, day(2025, 3, 10, 8));
  EXPECT_EQ(today.selected, day(2025, 3, 10, 8));
  EXPECT_TRUE(today.todaySelected);
  EXPECT_TRUE(today.dayAfterSelected);  // the day after is today
  const auto picked = pickRenewalDate(choice, day(2025, 3, 12), day(2025, 3, 5));
  EXPECT_FALSE(picked.dayAfterSelected);
  EXPECT_FALSE(picked.todaySelected);
  // Equality covers the whole choice, so going back from a picked date also restores the 10:30 and
  // both flags.
  EXPECT_EQ(chooseDayAfter(picked, day(2025, 3, 5)), choice);
  // With no end date the renewal counts from today instead: 31 March at 9:00 gives 1 April at
  // 9:00.
  EXPECT_EQ(initialRenewalChoice(rentContract(day(2024, 1, 1), std::nullopt), day(2025, 3, 31, 9)).selected,
            day(2025, 4, 1, 9));

  // The old contract ran 12 months, so the new end lies 12 months after the new start. The
  // identifiers and the ending date must be empty, since the renewal is a new contract and not yet
  // ended.
  const auto next = renewedContract(old, choice.selected);
  EXPECT_EQ(next.tenantId, old.tenantId);
  EXPECT_EQ(next.propertyId, old.propertyId);
  EXPECT_EQ(next.propertyType, old.propertyType);
  EXPECT_TRUE(next.isDurationPreferred);
  EXPECT_EQ(next.contractEndDate, addMonths(choice.selected, 12));
  EXPECT_FALSE(next.contractId);
  EXPECT_FALSE(next.userId);
  EXPECT_FALSE(next.contractEndedOn);
  const auto terms = renewedAgreement(rentAgreement(3, 9000));
  EXPECT_EQ(terms, (AgreementModel{std::nullopt, std::nullopt, 3, 9000.0}));

  // The 18 months count from the original start, not from the current end: 9 March 2024 leads to 9
  // September 2025.
  const auto longer = extendedContract(old, 18);
  EXPECT_EQ(longer.contractEndDate, addMonths(old.contractStartDate, 18));
  EXPECT_TRUE(longer.isDurationPreferred);
  // Setting an end date by hand turns off the duration preference, while extending by months keeps
  // it.
  const auto redated = reDatedContract(old, day(2025, 6, 1));
  EXPECT_EQ(redated.contractEndDate, day(2025, 6, 1));
  EXPECT_FALSE(redated.isDurationPreferred);

  const auto args = newLeaseArguments(old, day(2025, 3, 5));
  EXPECT_EQ(args.propertyId, "room-1");
  EXPECT_EQ(args.initialTab, 1);
  EXPECT_EQ(args.contract.contractStartDate, day(2025, 3, 5));
  EXPECT_FALSE(args.contract.isDurationPreferred);
  EXPECT_EQ(args.agreement, AgreementModel{});
}

TEST(CompletionText, NamesTheMonthsOnlyWhenThereAreSome) {
  EXPECT_EQ(completionSentence(12), "The contract duration has been fulfilled (12 " + translate("months") +
                                        "). Please choose an action.");
  EXPECT_EQ(completionSentence(0), "The contract duration has been fulfilled. Please choose an action.");
}

TEST_P(Completion, ExtensionTakesTheDayAfterTheCurrentEndWhateverItsTime) {
  const DateTime today = day(2026, 5, 5, 15);
  EXPECT_EQ(firstAllowedEndDate(day(2026, 12, 31, 18, 45), std::nullopt, 0, today), day(2027, 1, 1));
  // A UTC date is taken by its own calendar day. Converted to a zone west of UTC first, it would
  // become 30 December and allow a day too early.
  EXPECT_EQ(firstAllowedEndDate(DateTime::utc(2026, 12, 31), std::nullopt, 0, today), day(2027, 1, 1));
  // Without an end date the end is worked out from start and duration: 15 January 2026 plus 12
  // months, then one day more. With neither, the day after today is the first allowed.
  EXPECT_EQ(firstAllowedEndDate(std::nullopt, day(2026, 1, 15), 12, today), day(2027, 1, 16));
  EXPECT_EQ(firstAllowedEndDate(std::nullopt, std::nullopt, 0, today), day(2026, 5, 6));

  const DateTime first = day(2027, 1, 1);
  EXPECT_EQ(validateExtensionEndDate(day(2026, 12, 31), first), translate("dateMustBeAfterCurrent"));
  EXPECT_EQ(validateExtensionEndDate(std::nullopt, first), translate("pleaseSelectDate"));
  // Only the day counts, so 9:00 on the first allowed date passes. An empty result means no error.
  EXPECT_FALSE(validateExtensionEndDate(day(2027, 1, 1, 9), first));
  // Submitting without a picked date takes the first allowed one.
  EXPECT_EQ(submitEndDateExtension(std::nullopt, first).endDate, first);
  EXPECT_EQ(submitDurationExtension(12, 12).error, translate("durationMustBeGreater"));
  EXPECT_EQ(submitDurationExtension(12, 13).months, 13);

  // The wheels split one month count: 30 is 2 years and 6 months. Choosing 11 months keeps the 24
  // from the years and gives 35.
  EXPECT_EQ(wheelYears(30), 2);
  EXPECT_EQ(wheelMonths(30), 6);
  // Five years is the ceiling, so the 3 months are dropped and the result is 60, not 63. The
  // months wheel stays disabled there until fewer years are chosen.
  EXPECT_EQ(wheelAfterYears(3, 5), 60);
  EXPECT_FALSE(wheelMonthsEnabled(60));
  EXPECT_EQ(wheelAfterYears(60, 4), 48);
  EXPECT_TRUE(wheelMonthsEnabled(48));
  EXPECT_EQ(wheelAfterMonths(30, 11), 35);
  EXPECT_EQ(wheelItemText(0, true), translate("notSet"));
  EXPECT_EQ(wheelItemText(1, false), "1 " + translate("month"));
  EXPECT_EQ(wheelItemText(3, true), "3 " + translate("years"));
}

}  // namespace
}  // namespace tenvora::test
