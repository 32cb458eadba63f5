/*
 * Prepares the plain values around one recording: the entry a panel starts from, the payment to
 * send, the test for a cut cycle that needs adjusting, and the text of the wait warning. The
 * functions keep no state and read no clock.
 */
#include "features/payments/domain/PaymentDraft.h"

#include <QStringList>

#include <cmath>

#include "core/calendar/DateArithmetic.h"
#include "core/foundation/MonthCounts.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {

PaymentModel buildRecordedPayment(const DueEntry& entry, const DateTime& now) {
  PaymentModel payment;
  payment.agreementId = entry.agreement.agreementId;
  payment.actualPayedDate = entry.actualPayedDate.value_or(now);
  // Pro-rated values count only together with this flag; without it they are ignored and the full
  // rent and cycle are used. With it, amount and months fall back separately when one is unset.
  const bool manual = entry.isManualAdjustment.value_or(false);
  payment.paidAmount = manual && entry.proRatedAmount ? *entry.proRatedAmount : rentOf(entry.agreement);
  payment.paidForCycle =
      manual && entry.proRatedCycle ? std::int64_t{*entry.proRatedCycle} : entry.agreement.paymentCycle.value_or(1);
  payment.propertyId = entry.contract.propertyId;
  return payment;
}

bool needsAdjustment(double standardAmount, std::int64_t standardMonths, double adjustedAmount,
                     std::int64_t adjustedMonths) {
  const double difference = std::fabs(standardAmount - adjustedAmount);
  // NaN compares false with everything, so without its own test an unusable amount would skip the
  // sheet. Amounts of 500 and 499.95 with equal months need no adjustment; 500 and 499.5 do.
  return std::isnan(difference) || difference >= 0.1 || standardMonths != adjustedMonths;
}

RecordWaitMessage recordWaitMessage(std::int64_t millisLeft) {
  // 1,200 ms becomes 2 seconds. Only exactly 1 drops the plural suffix, so 0 takes it as well.
  const auto seconds = static_cast<long long>(std::ceil(static_cast<double>(millisLeft) / 1000.0));
  const QMap<QString, QString> named{{"seconds", QString::number(seconds)},
                                     {"pluralSuffix", seconds == 1 ? QString() : QStringLiteral("s")}};
  return {resolveTranslation("pleaseWaitBeforeRecording"), resolveTranslation("waitToRecordAnotherPayment", {}, named)};
}

DueEntry panelEntry(const ContractModel& contract, const AgreementModel& agreement,
                    const std::vector<PaymentModel>& payments, const DateTime& startDate) {
  // The payments are not filtered by agreement here, so the caller has to pass only those that
  // belong to this contract.
  std::int64_t paid = 0;
  for (const auto& p : payments)
    if (p.actualPayedDate) paid = plusPaidMonths(paid, p);  // unset months count one, as the history page counts them
  DueEntry entry;
  entry.contract = contract;
  entry.agreement = agreement;
  entry.dueDate = addMonths(startDate, monthIndex(paid));
  entry.amount = rentOf(agreement);
  // PaymentRecorder compares this with contractDuration to tell that the contract is fully paid,
  // so both have to be filled in.
  entry.totalDurationPaidFor = paid;
  entry.contractDuration = contractDurationMonths(contract);
  return entry;
}

}  // namespace tenvora
