#pragma once
#include <optional>
#include <string>
#include <vector>

#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// Every cycle that has fallen due up to now and up to the contract's end, ready for one bulk recording.
struct PastPaymentsPlan {
  std::vector<PaymentModel> payments;        // full cycles, in date order
  std::optional<PaymentModel> finalPayment;  // the last cycle, cut short by the contract's end
  bool operator==(const PastPaymentsPlan&) const = default;
};

// `agreements` and `payments` are the loaded ledger's. Each planned payment is dated on its own due date and
// carries the agreement, the unit, the amount and the months; the repository gives it the rest.
PastPaymentsPlan planPastPayments(const AgreementModel& agreement, const ContractModel& contract,
                                  const std::vector<AgreementModel>& agreements,
                                  const std::vector<PaymentModel>& payments, const DateTime& now);

struct DueCycleCount {
  int count = 0;
  bool operator==(const DueCycleCount&) const = default;
};
// A quick estimate before planning: counts this agreement's payments only.
DueCycleCount countDueCycles(const AgreementModel& agreement, const ContractModel& contract,
                             const std::vector<PaymentModel>& payments, const DateTime& now);
inline bool hasSeveralDueCycles(const AgreementModel& agreement, const ContractModel& contract,
                                const std::vector<PaymentModel>& payments, const DateTime& now) {
  return countDueCycles(agreement, contract, payments, now).count > 1;
}

// Whether to ask before recording: a plan of more than one item asks, with its count; otherwise the
// single-payment flow runs.
struct PastPaymentOffer {
  bool ask = false;
  int count = 0;
  bool operator==(const PastPaymentOffer&) const = default;
};
PastPaymentOffer decideOffer(const PastPaymentsPlan& plan);

// What follows the question: the single payment (no, or dismissed), the final-payment sheet, the bulk list,
// or nothing (yes to an empty list).
enum class PastPaymentStep { single, adjustFinal, bulk, nothing };
PastPaymentStep afterOfferAnswer(const PastPaymentsPlan& plan, std::optional<bool> answer);

// The final-payment sheet's starting values: the planned amount (0 when unset) and months (1 when unset).
double finalAmountOf(const PaymentModel& finalPayment);
std::int64_t finalMonthsOf(const PaymentModel& finalPayment);
// The sheet's confirm: the final payment with the typed amount and months (each falling back to the planned
// value when it does not read) joins the planned ones; all sorted by date, oldest first (undated counts as now).
std::vector<PaymentModel> mergeFinalPayment(const std::vector<PaymentModel>& planned, const PaymentModel& finalPayment,
                                            const std::string& amountText, const std::string& monthsText,
                                            const DateTime& now);

}  // namespace tenvora
