#pragma once
#include <optional>
#include <string>
#include <vector>

#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// The running total of months paid, with a payment's months (1 when unset).
std::int64_t addPaidCycles(std::int64_t total, const PaymentModel& payment);

// What ending a contract now costs: nothing when the paid period reaches today, else the overstay days priced
// at the rent of the cycle that follows the paid period.
struct OverstayDecision {
  bool endAtOnce = true;
  std::int64_t overstayDays = 0;
  std::int64_t cycle = 1;
  std::int64_t cycleDays = 0;
  double cost = 0.0;
  bool operator==(const OverstayDecision&) const = default;
};
// Only the dated payments count. Days are wall-clock days, so a clock change does not shorten a month.
OverstayDecision computeOverstay(const AgreementModel& agreement, const std::vector<PaymentModel>& payments,
                                 const ContractModel& contract, const DateTime& now);

// The contract as the lease update that ends it now carries it.
ContractModel endedContract(const ContractModel& contract, const DateTime& now);

// The record-payment event's values for an overstay fee: the agreement as a one-month agreement at the amount,
// and a payment of one month dated now; the item id is the contract's id ("" without one).
struct OverstayPayment {
  ContractModel contract;
  AgreementModel agreement;
  PaymentModel payment;
  std::string itemId;
  bool operator==(const OverstayPayment&) const = default;
};
OverstayPayment overstayPayment(const ContractModel& contract, const AgreementModel& agreement, double amount,
                                const DateTime& now);

}  // namespace tenvora
