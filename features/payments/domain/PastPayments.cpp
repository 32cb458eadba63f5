/*
 * Works out which rent cycles of a contract have started but are not covered by recorded payments,
 * and turns them into payments for one bulk recording. planPastPayments builds the list,
 * decideOffer and afterOfferAnswer choose the next step from it, and mergeFinalPayment joins the
 * hand-edited final cycle to the full ones. countDueCycles is a cheaper estimate that builds no
 * payments. These are free functions without state; due dates are counted in months from the
 * contract's start, and the current time comes in as an argument.
 */
#include "features/payments/domain/PastPayments.h"

#include <algorithm>
#include <unordered_set>

#include "core/calendar/DateArithmetic.h"
#include "core/foundation/MonthCounts.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {
namespace {
// Shared by the full cycles and the cut one, which differ only in amount and months. The id is the
// given agreement's, even when the paid months were counted from other agreements of the contract.
PaymentModel planned(const AgreementModel& agreement, const ContractModel& contract, const DateTime& due,
                     double amount, std::int64_t months) {
  PaymentModel p;
  p.agreementId = agreement.agreementId;
  p.actualPayedDate = due;
  p.paidAmount = amount;
  p.paidForCycle = months;
  p.propertyId = contract.propertyId;
  return p;
}
}  // namespace

PastPaymentsPlan planPastPayments(const AgreementModel& agreement, const ContractModel& contract,
                                  const std::vector<AgreementModel>& agreements,
                                  const std::vector<PaymentModel>& payments, const DateTime& now) {
  // Payments of any agreement under this contract count as paid, so months settled under an
  // earlier agreement are not planned again. Without a contract id the set stays empty and the
  // plan starts at the contract's first month.
  std::unordered_set<std::string> ids;
  for (const auto& a : agreements)
    if (a.agreementId && contract.contractId && a.contractId == contract.contractId) ids.insert(*a.agreementId);
  std::int64_t paid = 0;
  for (const auto& p : payments)
    if (p.agreementId && ids.count(*p.agreementId) && p.actualPayedDate) paid = plusPaidMonths(paid, p);

  const std::int64_t cycle = cycleOf(agreement);
  const double rent = rentOf(agreement);
  const DateTime start = contract.contractStartDate;
  const DateTime end = contract.contractEndDate.value_or(start);
  PastPaymentsPlan plan;
  // Each due date is the start moved by whole months; the loop moves forward by at least one month and takes no
  // more steps than any lease has months.
  for (std::int64_t month = paid, step = 0; step < kMaxScheduleMonths; month += cycle, ++step) {
    // Counted from the start each time, not from the previous due date, so a day shifted in a
    // short month does not carry over into later cycles.
    const DateTime due = addMonths(start, monthIndex(month));
    // Both limits are exclusive: a cycle due exactly now, or exactly at the contract's end, is not
    // planned.
    if (!wallBefore(due, now) || !wallBefore(due, end)) break;
    const DateTime next = addMonths(start, monthIndex(month + cycle));
    // A cycle that ends exactly at the contract's end is still full. With a start of 1 January, an
    // end of 1 June and a cycle of 3, January to April is full; the next would run to 1 July, so
    // it is cut at 1 June and ends the plan.
    if (wallAfter(next, end)) {
      const ProRating cut = proRateUntil(end, due, rent / cycle, start);
      // A remainder that comes to no months is dropped instead of becoming a payment for zero
      // months.
      if (cut.cycle > 0) plan.finalPayment = planned(agreement, contract, due, cut.amount, cut.cycle);
      break;
    }
    plan.payments.push_back(planned(agreement, contract, due, rent, cycle));
  }
  return plan;
}

DueCycleCount countDueCycles(const AgreementModel& agreement, const ContractModel& contract,
                             const std::vector<PaymentModel>& payments, const DateTime& now) {
  std::int64_t paid = 0;
  for (const auto& p : payments)
    if (agreement.agreementId && p.agreementId == agreement.agreementId && p.actualPayedDate)
      paid = plusPaidMonths(paid, p);
  const DateTime start = contract.contractStartDate;
  const DateTime due = addMonths(start, monthIndex(paid));
  if (!wallAfter(now, due)) return {0};
  const std::int64_t cycle = cycleOf(agreement);
  // With a cycle of 3 and 7 months elapsed, full is 2 and remainder 1. The begun third cycle
  // counts only if its end, 9 months after the due date, lies past the contract's end: then the
  // result is 3, otherwise 2.
  const std::int64_t elapsed = monthsBetween(due, now);
  const std::int64_t full = elapsed / cycle;
  const std::int64_t remainder = elapsed % cycle;
  const DateTime end = contract.contractEndDate.value_or(start);
  int cut = 0;
  if (remainder >= 1 && wallAfter(addMonths(start, monthIndex(paid + (full + 1) * cycle)), end)) cut = 1;
  return {static_cast<int>(full) + cut};
}

PastPaymentOffer decideOffer(const PastPaymentsPlan& plan) {
  const int count = static_cast<int>(plan.payments.size()) + (plan.finalPayment ? 1 : 0);
  return {count > 1, count};
}

PastPaymentStep afterOfferAnswer(const PastPaymentsPlan& plan, std::optional<bool> answer) {
  if (!answer || !*answer) return PastPaymentStep::single;
  // Tested before the list, so a plan with both full cycles and a cut one goes to the sheet first.
  if (plan.finalPayment) return PastPaymentStep::adjustFinal;
  return plan.payments.empty() ? PastPaymentStep::nothing : PastPaymentStep::bulk;
}

double finalAmountOf(const PaymentModel& finalPayment) { return finalPayment.paidAmount.value_or(0.0); }
std::int64_t finalMonthsOf(const PaymentModel& finalPayment) { return finalPayment.paidForCycle.value_or(1); }

std::vector<PaymentModel> mergeFinalPayment(const std::vector<PaymentModel>& planned, const PaymentModel& finalPayment,
                                            const std::string& amountText, const std::string& monthsText,
                                            const DateTime& now) {
  PaymentModel last = finalPayment;
  last.paidAmount = readBackAmount(amountText, finalAmountOf(finalPayment));
  last.paidForCycle = readBackInteger(monthsText, finalMonthsOf(finalPayment));
  std::vector<PaymentModel> all = planned;
  all.push_back(std::move(last));
  // Stable, so among equal dates the planned payments keep their order and the final one, appended
  // last, stays behind them.
  std::stable_sort(all.begin(), all.end(), [&](const PaymentModel& a, const PaymentModel& b) {
    return wallBefore(a.actualPayedDate.value_or(now), b.actualPayedDate.value_or(now));
  });
  return all;
}

}  // namespace tenvora
