/*
 * Prices the time a tenant stays past the paid period and builds the values that end the contract
 * or record the fee. computeOverstay turns the dated payments into a paid-until date and compares
 * it with now. It does not match payments to the agreement, so the list must hold this contract's
 * payments only.
 */
#include "features/lease/domain/rent/Overstay.h"

#include "core/calendar/DateArithmetic.h"
#include "core/foundation/MonthCounts.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {
namespace {
constexpr std::int64_t kOverstayMicrosPerDay = 86'400'000'000LL;
std::int64_t wallDays(const DateTime& from, const DateTime& to) {
  return (wallClockMicros(to) - wallClockMicros(from)) / kOverstayMicrosPerDay;
}
}  // namespace

std::int64_t addPaidCycles(std::int64_t total, const PaymentModel& payment) { return plusPaidMonths(total, payment); }

OverstayDecision computeOverstay(const AgreementModel& agreement, const std::vector<PaymentModel>& payments,
                                 const ContractModel& contract, const DateTime& now) {
  std::int64_t paid = 0;
  for (const auto& p : payments)
    if (p.actualPayedDate) paid = addPaidCycles(paid, p);
  const DateTime paidUntil = addMonths(contract.contractStartDate, monthIndex(paid));
  // Exactly at the paid-until instant nothing is owed yet, and the default result says to end at
  // once.
  if (!wallAfter(now, paidUntil)) return {};
  OverstayDecision out;
  out.endAtOnce = false;
  // Part days are dropped, so a few hours late gives 0 days and no cost, though endAtOnce is
  // already false.
  out.overstayDays = wallDays(paidUntil, now);
  out.cycle = cycleOf(agreement);
  // The cycle after the paid period, from the start: a schedule from the 31st keeps its month ends.
  out.cycleDays = wallDays(paidUntil, addMonths(contract.contractStartDate, monthIndex(paid + out.cycle)));
  // monthIndex can clamp both ends to the same month, leaving 0 cycle days; 30 days a month then
  // avoids dividing by zero. Otherwise, a rent of 3100 over 31 days makes 10 days of overstay cost
  // 1000.
  const double divisor = out.cycleDays > 0 ? static_cast<double>(out.cycleDays) : out.cycle * 30.0;
  out.cost = rentOf(agreement) / divisor * static_cast<double>(out.overstayDays);
  return out;
}

ContractModel endedContract(const ContractModel& contract, const DateTime& now) {
  return contract.copyWith({.contractEndedOn = now});
}

OverstayPayment overstayPayment(const ContractModel& contract, const AgreementModel& agreement, double amount,
                                const DateTime& now) {
  OverstayPayment out;
  out.contract = contract;
  out.agreement = agreement.copyWith({.paymentCycle = 1, .rentPrice = amount});
  out.payment.agreementId = agreement.agreementId;
  out.payment.actualPayedDate = now;
  out.payment.paidAmount = amount;
  out.payment.paidForCycle = 1;
  out.payment.propertyId = contract.propertyId;
  out.itemId = contract.contractId.value_or("");
  return out;
}

}  // namespace tenvora
