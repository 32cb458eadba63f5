/*
 * Runs the lease validator over a table of lease settings in each test time zone and checks which
 * message and field it answers with. One list of payments serves the whole table, and the
 * agreement id of a row decides whether those payments matter. A valid row expects an empty
 * message and no field.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/LeaseValidator.h"
#include "tests/features/lease/RentZones.h"

namespace tenvora::test {
namespace {

using Validation = RentGregorian;
// Repeats the table for every zone in kTestZones, since rules that count days and months must
// answer the same in each.
INSTANTIATE_TEST_SUITE_P(Zones, Validation, ::testing::ValuesIn(kTestZones));

TEST_P(Validation, TheFirstFailingRuleGivesItsMessageAndField) {
  const DateTime start = day(2026, 1, 15, 14, 30);  // a time of day changes nothing
  const std::string agreement = "a1";
  // For agreement a1 the dated payments cover 3 + 3 + 1 = 7 months, the unset cycle counting as
  // one. The payment without a date and the one of another agreement, 12 months each, must not be
  // counted.
  const std::vector<PaymentModel> paid{paidOn(day(2026, 1, 20), 3, agreement), paidOn(day(2026, 4, 20), 3, agreement),
                                       paidOn(day(2026, 7, 20), std::nullopt, agreement),
                                       paidOn(std::nullopt, 12, agreement), paidOn(day(2026, 1, 1), 12, "other")};
  struct Case {
    const char* name;
    std::optional<std::string> agreementId;
    int months;
    std::optional<DateTime> end;
    int cycle;
    std::optional<DateTime> saved;
    QString message;  // empty: valid
    const char* field;
  };
  // Seven paid months from the start on 15 January reach 15 August. An end on 14 August therefore
  // conflicts, and one on 15 August is accepted.
  const QString conflict = translate("contractDurationConflict") + " (" + formatAppDate(day(2026, 8, 15)) + ")";
  // With months at 0 the length comes from the end date. The limits are inclusive: 15 February
  // completes one month although the start is at 14:30, and sixty months pass while 16 January
  // 2031 is a day too long.
  const std::vector<Case> cases{
      {"no months, no end", std::nullopt, 0, std::nullopt, 1, std::nullopt, translate("contractDurationRequired"), kContractDurationField},
      {"end on the start day", std::nullopt, 0, day(2026, 1, 15, 8), 1, std::nullopt, translate("endDateMustBeAfterStartDate"), kContractDurationField},
      {"end a day short of a month", std::nullopt, 0, day(2026, 2, 14), 1, std::nullopt, translate("contractDurationTooShort"), kContractDurationField},
      {"end exactly a month later", std::nullopt, 0, day(2026, 2, 15), 1, std::nullopt, "", nullptr},
      {"sixty months", std::nullopt, 60, std::nullopt, 1, std::nullopt, "", nullptr},
      {"a day past sixty months", std::nullopt, 0, day(2031, 1, 16), 1, std::nullopt, translate("contractDurationTooLong"), kContractDurationField},
      {"cycle longer than the lease", std::nullopt, 6, std::nullopt, 12, std::nullopt,
       "The payment cycle (12 months) cannot exceed the contract duration (6 months).", kPaymentCycleField},
      {"start moved with payments", agreement, 12, std::nullopt, 1, day(2026, 1, 14), translate("cannotChangeStartDateWithPayments"), kContractStartDateField},
      {"payments cover seven months", agreement, 0, day(2026, 8, 14), 1, day(2026, 1, 15), conflict, kContractDurationField},
      {"end on the covered day", agreement, 0, day(2026, 8, 15), 1, day(2026, 1, 15), "", nullptr},
      {"a new lease skips the payment rules", std::nullopt, 0, day(2026, 2, 20), 1, std::nullopt, "", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = LeaseValidator::validateLeaseConfiguration(c.agreementId, c.months, paid, c.end, start, c.cycle, c.saved);
    EXPECT_EQ(r.isValid, c.message.isEmpty()) << c.name;
    // An absent message or field is compared as empty text, so valid and failing rows share the
    // same checks.
    EXPECT_EQ(r.message.value_or(""), c.message) << c.name;
    EXPECT_EQ(r.fieldName.value_or(""), QString(c.field ? c.field : "")) << c.name;
  }
  // A start after the first recorded payment.
  const auto late = LeaseValidator::validateLeaseConfiguration(agreement, 12, paid, std::nullopt, day(2026, 1, 21), 1,
                                                               std::nullopt);
  // No saved start is passed, so there is no moved start to report. The start of 21 January then
  // conflicts with a1's first payment on 20 January; the earlier payment of 1 January belongs to
  // another agreement and is not the one named.
  EXPECT_EQ(late.message, translate("startDateConflict") + " (" + formatAppDate(day(2026, 1, 20)) + ")");
  EXPECT_EQ(late.fieldName, kContractStartDateField);
}

}  // namespace
}  // namespace tenvora::test
