/*
 * Checks a lease form in two stages. First it settles the end day and the month count, one derived
 * from the other, and tests the length and the cycle. Then, for an agreement that has dated
 * payments, it tests whether the start and end still agree with them. The first broken rule
 * returns a message and the field it belongs to; passing them all returns the valid default.
 */
#include "features/lease/domain/rent/LeaseValidator.h"

#include <algorithm>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/foundation/MonthCounts.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {
namespace {
LeaseValidationResult failed(QString message, const char* field) { return {false, std::move(message), QString(field)}; }
bool sameCalendarDay(const DateTime& a, const DateTime& b) { return wholeDaysBetween(a, b) == 0; }
// wholeDaysBetween counts from a to b, so a positive result puts a first.
bool dayBefore(const DateTime& a, const DateTime& b) { return wholeDaysBetween(a, b) > 0; }  // a's day before b's
}  // namespace

LeaseValidationResult LeaseValidator::validateLeaseConfiguration(const std::optional<std::string>& agreementId,
                                                                 int months, const std::vector<PaymentModel>& payments,
                                                                 const std::optional<DateTime>& endDate,
                                                                 const DateTime& startDate, int paymentCycle,
                                                                 const std::optional<DateTime>& savedStartDate) {
  DateTime endDay;
  if (!endDate) {
    if (months < 1) return failed(translate("contractDurationRequired"), kContractDurationField);
    endDay = calendarDayOf(addMonths(startDate, months));
  } else {
    endDay = calendarDayOf(*endDate);
    // An end date wins over the months passed in, so the cycle rule below tests the length it
    // really gives.
    months = monthsBetween(startDate, endDay);
  }
  const DateTime startDay = calendarDayOf(startDate);
  if (!dayBefore(startDay, endDay)) return failed(translate("endDateMustBeAfterStartDate"), kContractDurationField);
  // Exactly one month and exactly kMaxContractMonths both pass; a day less or a day more is
  // refused.
  if (dayBefore(endDay, addMonths(startDate, 1))) return failed(translate("contractDurationTooShort"), kContractDurationField);
  if (dayBefore(addMonths(startDate, kMaxContractMonths), endDay))
    return failed(translate("contractDurationTooLong"), kContractDurationField);
  if (months < paymentCycle)
    return failed(translate("paymentCycleExceedsDuration", {},
                            {{"cycle", QString::number(paymentCycle)}, {"duration", QString::number(months)}}),
                  kPaymentCycleField);

  if (agreementId && !payments.empty()) {
    std::vector<PaymentModel> paid;
    for (const auto& p : payments)
      if (p.agreementId == agreementId && p.actualPayedDate) paid.push_back(p);
    if (!paid.empty()) {
      // Without a saved start this rule is skipped, and only the earliest payment limits the
      // start.
      if (savedStartDate && !sameCalendarDay(startDay, *savedStartDate))
        return failed(translate("cannotChangeStartDateWithPayments"), kContractStartDateField);
      const auto earliest = std::min_element(paid.begin(), paid.end(), [](const PaymentModel& a, const PaymentModel& b) {
        return wallBefore(*a.actualPayedDate, *b.actualPayedDate);
      });
      if (dayBefore(*earliest->actualPayedDate, startDay))
        return failed(translate("startDateConflict") + " (" + formatAppDate(*earliest->actualPayedDate) + ")",
                      kContractStartDateField);
      std::int64_t covered = 0;
      for (const auto& p : paid) covered = plusPaidMonths(covered, p);
      // Months are laid end to end from the start, whatever the payment dates. Three one-month
      // payments put the earliest accepted end three months after the start, that day included.
      const DateTime coveredUntil = addMonths(startDate, monthIndex(covered));
      if (dayBefore(endDay, coveredUntil))
        return failed(translate("contractDurationConflict") + " (" + formatAppDate(coveredUntil) + ")",
                      kContractDurationField);
    }
  }
  return {};
}

}  // namespace tenvora
