/*
 * Leads a payment from the user's tap to the RecordPaymentEvent given to dispatch_. recordDueEntry
 * and startPanelRecording first ask for a date, while recordOnDate is given one; a cycle cut by
 * the contract's end passes through checkPaymentAdjustment, with its sheet and confirmation. The
 * panel's date goes back to its caller; the other routes end in recordPayment, where the lock and
 * the processing mark are set. Prompts answer through callbacks, so the steps carry their own copy
 * of the entry and watch alive_ to learn whether the recorder still exists.
 */
#include "features/payments/domain/PaymentRecorder.h"

#include <utility>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/format/AmountFieldText.h"
#include "core/foundation/MonthCounts.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/payments/domain/PaymentDraft.h"

namespace tenvora {

// lock_ is built from the member clock_, because the parameter has been moved from by then. This
// relies on clock_ being declared before lock_.
PaymentRecorder::PaymentRecorder(Dispatch dispatch, PaymentPrompts& prompts, std::shared_ptr<Clock> clock)
    : dispatch_(std::move(dispatch)), prompts_(prompts), clock_(std::move(clock)), lock_(clock_) {}

// The callbacks test whether their weak pointer has expired, not the flag's value. It expires when
// alive_ is destroyed right after this body, so nothing may keep a second shared pointer to it.
PaymentRecorder::~PaymentRecorder() { *alive_ = false; }

bool PaymentRecorder::recordPayment(const DueEntry& entry, const std::function<void()>& onDone) {
  const std::string contractId = entry.contract.contractId.value_or("");
  const std::string key = PaymentActionLock::keyFor(contractId);
  // Taken before anything else, so a refusal marks nothing, sends nothing and does not call
  // onDone.
  if (!lock_.tryAcquire(key)) {
    const auto message = recordWaitMessage(lock_.remainingMillis(key));
    prompts_.warn(message.title, message.description);
    return false;
  }
  // Marked before sending, so an answer that arrives during dispatch_ already finds the contract
  // processing. The mark stays until clearProcessing empties the whole set.
  processing_.insert(contractId);
  dispatch_(RecordPaymentEvent{entry.contract, entry.agreement, buildRecordedPayment(entry, clock_->now()),
                               contractId});
  if (onDone) onDone();
  return true;
}

void PaymentRecorder::openDateSheet(const DueEntry& entry, std::function<void(DueEntry)> onDirect,
                                    std::function<void(DueEntry)> onProRated) {
  // With 12 months paid of a 12-month contract there is nothing left to record, so no date is
  // asked for.
  if (entry.totalDurationPaidFor >= entry.contractDuration) {
    prompts_.completed(entry);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  prompts_.chooseDate(entry.dueDate, [alive, entry, onDirect = std::move(onDirect),
                                      onProRated = std::move(onProRated)](std::optional<DateTime> date) {
    if (!date || alive.expired()) return;
    DueEntry copy = entry;
    copy.actualPayedDate = *date;
    // A pro-rated amount on the entry is what marks it as cut; without one the full payment is
    // recorded straight away.
    if (!copy.proRatedAmount) {
      onDirect(std::move(copy));
      return;
    }
    onProRated(std::move(copy));
  });
}

void PaymentRecorder::recordDueEntry(const DueEntry& entry) {
  // Both handlers hold a bare this. openDateSheet calls them only after finding alive_ unexpired,
  // so they need no check of their own.
  openDateSheet(
      entry, [this](DueEntry copy) { recordPayment(copy); },
      [this](DueEntry copy) {
        const DateTime end = copy.contract.contractEndDate.value_or(copy.contract.contractStartDate);
        const std::int64_t months = cycleOf(copy.agreement);
        const ProRating r =
            proRateUntil(end, copy.dueDate, rentOf(copy.agreement) / static_cast<double>(months),
                         copy.contract.contractStartDate);
        copy.durationBreakdown = r.breakdown;
        // Months already on the entry win over the computed ones, while the amount and breakdown
        // come from the new calculation in either case.
        const std::int64_t adjustedMonths = copy.proRatedCycle ? std::int64_t{*copy.proRatedCycle} : r.cycle;
        checkPaymentAdjustment(std::move(copy), months, r.amount, r.breakdown, adjustedMonths);
      });
}

void PaymentRecorder::startPanelRecording(const ContractModel& contract, const AgreementModel& agreement,
                                          const std::vector<PaymentModel>& payments, const DateTime& startDate,
                                          std::function<void(const DateTime&)> onRecordWithDate) {
  // The panel's entry has no pro-rated amount, so only the direct path runs.
  openDateSheet(
      panelEntry(contract, agreement, payments, startDate),
      [onRecordWithDate](DueEntry copy) { onRecordWithDate(*copy.actualPayedDate); }, [](DueEntry) {});
}

void PaymentRecorder::recordOnDate(const ContractModel& contract, const std::vector<PaymentModel>& payments,
                                   const AgreementModel& agreement, const DateTime& date) {
  std::int64_t paid = 0;
  for (const auto& p : payments)
    if (p.actualPayedDate) paid = plusPaidMonths(paid, p);
  const DateTime end = contract.contractEndDate.value_or(contract.contractStartDate);
  const DateTime due = addMonths(contract.contractStartDate, monthIndex(paid));
  const std::int64_t months = cycleOf(agreement);
  const DateTime next = addMonths(due, monthIndex(months));
  DueEntry entry;
  entry.contract = contract;
  entry.agreement = agreement;
  entry.actualPayedDate = date;
  entry.dueDate = due;
  if (!wallBefore(due, end)) {
    entry.totalDurationPaidFor = paid;
    entry.contractDuration = contractDurationMonths(contract);
    prompts_.completed(entry);
    return;
  }
  // With a start of 1 January, a cycle of 3 and 3 months paid, the next cycle runs from 1 April to
  // 1 July: an end of 1 July records it in full, an end of 1 June cuts it. The entry's amount may
  // stay unset here, because buildRecordedPayment takes the rent from the agreement.
  if (!wallAfter(next, end)) {
    recordPayment(entry);
    return;
  }
  const ProRating r =
      proRateUntil(end, due, rentOf(agreement) / static_cast<double>(months), contract.contractStartDate);
  // Needed on this path, because checkPaymentAdjustment reads entry.amount as the standard amount
  // to compare with.
  entry.amount = rentOf(agreement);
  entry.durationBreakdown = r.breakdown;
  checkPaymentAdjustment(std::move(entry), months, r.amount, r.breakdown, r.cycle);
}

void PaymentRecorder::checkPaymentAdjustment(DueEntry entry, std::int64_t standardMonths, double adjustedAmount,
                                             const std::string& breakdown, std::int64_t adjustedMonths) {
  const double standard = entry.amount;
  if (!needsAdjustment(standard, standardMonths, adjustedAmount, adjustedMonths)) {
    if (!entry.actualPayedDate) entry.actualPayedDate = clock_->now();
    recordPayment(entry);
    return;
  }
  AdjustmentOffer offer{adjustedMonths, standardMonths, standard, adjustedAmount, breakdown,
                        amountFieldText(adjustedAmount), QString::number(adjustedMonths)};
  std::weak_ptr<bool> alive = alive_;
  prompts_.adjust(offer, [this, alive, entry, offer](std::optional<AdjustmentAnswer> answer) mutable {
    if (!answer || alive.expired()) return;
    // The prefill read back unchanged is the exact amount, not its printed form.
    const double amount = amountFromField(answer->amountText, offer.adjustedAmount);
    const std::int64_t months = readBackInteger(answer->monthsText.toStdString(), offer.adjustedMonths);
    // buildRecordedPayment uses the amount and months only when the manual flag is set too, so the
    // three belong together.
    entry.proRatedAmount = amount;
    entry.proRatedCycle = static_cast<int>(months);
    entry.isManualAdjustment = true;
    entry.durationBreakdown = offer.breakdown;
    ConfirmationInfo info{months, answer->amountText,
                          offer.breakdown.empty() ? std::nullopt : std::optional<std::string>(offer.breakdown)};
    // The lock is taken only after the yes, inside recordPayment, so time spent in the sheets does
    // not use up its window.
    prompts_.confirm(info, [this, alive, entry](bool yes) {
      if (yes && !alive.expired()) recordPayment(entry);
    });
  });
}

}  // namespace tenvora
