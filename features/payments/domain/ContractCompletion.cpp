/*
 * Works out whether a contract is paid up and builds what can follow it: a renewal, an extension,
 * a new end date or a blank lease. The functions keep no state and return new values. A renewal
 * choice passes through the choose and pick functions, each carrying dayAfter along unchanged so
 * that the user can return to it.
 */
#include "features/payments/domain/ContractCompletion.h"

#include "core/calendar/DateArithmetic.h"
#include "core/foundation/MonthCounts.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {
namespace {
bool sameDay(const DateTime& a, const DateTime& b) { return wholeDaysBetween(a, b) == 0; }
}  // namespace

bool isContractFullyPaid(const ContractModel& contract, const std::vector<PaymentModel>& payments) {
  std::int64_t paid = 0;
  for (const auto& p : payments)
    if (p.actualPayedDate) paid = plusPaidMonths(paid, p);
  return isFullyPaid(contract, paid);
}

RenewalStartChoice initialRenewalChoice(const ContractModel& contract, const DateTime& now) {
  // A calendar day later at the same wall-clock time, also across a clock change.
  const DateTime dayAfter = contract.contractEndDate.value_or(now).addDays(1);
  // Both flags can be true: with an end on 31 May and now on 1 June, the day after is today.
  return {dayAfter, dayAfter, true, sameDay(dayAfter, now)};
}

RenewalStartChoice chooseDayAfter(const RenewalStartChoice& choice, const DateTime& now) {
  return {choice.dayAfter, choice.dayAfter, true, sameDay(choice.dayAfter, now)};
}

RenewalStartChoice chooseToday(const RenewalStartChoice& choice, const DateTime& now) {
  return {now, choice.dayAfter, sameDay(choice.dayAfter, now), true};
}

// A picked date is matched to the two presets by day: with the day after on 1 June and today 20
// May, picking 1 June sets the first flag, and 25 May sets neither.
RenewalStartChoice pickRenewalDate(const RenewalStartChoice& choice, const DateTime& picked, const DateTime& now) {
  return {picked, choice.dayAfter, sameDay(picked, choice.dayAfter), sameDay(picked, now)};
}

ContractModel renewedContract(const ContractModel& old, const DateTime& start) {
  ContractModel next;
  next.tenantId = old.tenantId;
  next.propertyId = old.propertyId;
  next.propertyType = old.propertyType;
  next.isDurationPreferred = old.isDurationPreferred;
  next.contractStartDate = start;
  next.contractEndDate = addMonths(start, contractDurationMonths(old));
  return next;
}

AgreementModel renewedAgreement(const AgreementModel& old) {
  AgreementModel next;
  next.paymentCycle = old.paymentCycle;
  next.rentPrice = old.rentPrice;
  return next;
}

// The months are the whole new length, not an addition: a 12-month contract that is to run 6
// months longer needs 18.
ContractModel extendedContract(const ContractModel& contract, int months) {
  return contract.copyWith({.isDurationPreferred = true, .contractEndDate = addMonths(contract.contractStartDate, months)});
}

ContractModel reDatedContract(const ContractModel& contract, const DateTime& endDate) {
  return contract.copyWith({.isDurationPreferred = false, .contractEndDate = endDate});
}

NewLeaseArguments newLeaseArguments(const ContractModel& contract, const DateTime& now) {
  NewLeaseArguments out;
  out.propertyId = contract.propertyId;
  out.propertyType = contract.propertyType;
  out.contract.contractStartDate = now;
  out.contract.isDurationPreferred = false;
  return out;
}

QString completionSentence(int durationMonths) {
  QString fulfilled = translate("contractDurationFulfilled").trimmed();
  // The sentence keeps the full stop of its own language.
  QChar stop = '.';
  // The stop is taken off and remembered so that the months fit before it: "Done." with 12 becomes
  // "Done (12 months)." and with 0 stays "Done.". A text without a stop gets '.'.
  while (fulfilled.endsWith('.') || fulfilled.endsWith(QChar(0x1362))) {
    stop = fulfilled.back();
    fulfilled.chop(1);
  }
  if (durationMonths >= 1) fulfilled += " (" + QString::number(durationMonths) + " " + translate("months") + ")";
  QString ask = translate("pleaseChooseAction").trimmed();
  if (!ask.endsWith('.') && !ask.endsWith(QChar(0x1362))) ask += stop;
  return fulfilled + stop + " " + ask;
}

}  // namespace tenvora
