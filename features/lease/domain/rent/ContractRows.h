#pragma once
#include <QString>

#include <string>
#include <vector>

#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// One contract of a unit's history with its payment rows: paid payments, then expected ones.
struct ContractHistoryRow {
  ContractModel contract;
  std::vector<PaymentModel> payments;
  DateTime startDate;
  DateTime endDate;  // the start date when the contract has none
  int contractDuration = 0;
  std::int64_t durationPaidFor = 0;
  bool operator==(const ContractHistoryRow&) const = default;
};

// An expected payment: never stored, no paid date, id "expected_<contract id>_<slot start ms>".
bool isExpectedPayment(const PaymentModel& payment);

// The paid payments in their order, then the slots still to come until the contract's end, one per cycle,
// the last one priced pro rata when the end cuts it short. A full slot costs exactly one rent.
std::vector<PaymentModel> buildContractPaymentRows(const ContractModel& contract, const AgreementModel& agreement,
                                                   const std::vector<PaymentModel>& paidInDateOrder);

// Orders by paid date, earliest first; an undated payment counts as the earliest.
int compareByDate(const PaymentModel& a, const PaymentModel& b);
inline bool isContractEnded(const ContractModel& contract) { return contract.contractEndedOn.has_value(); }
inline bool isContractTenant(const TenantModel& tenant, const ContractModel& contract) {
  return tenant.tenantId.has_value() && tenant.tenantId == contract.tenantId;
}
// The year of a date in the active calendar (the Ethiopian year when the Ethiopian calendar is on).
int calendarYearOf(const DateTime& date);

// The figures of the history page, over one ledger's lists.
// The last agreement of the contract, else an empty one.
AgreementModel agreementOf(const ContractModel& contract, const std::vector<AgreementModel>& agreements);
// First and last name of the contract's tenant, trimmed; "tenantName" translated without one.
QString tenantNameOf(const ContractModel& contract, const std::vector<TenantModel>& tenants);
// Paid amounts of the dated payments under the contract's agreements.
double totalCollectedFor(const ContractModel& contract, const std::vector<AgreementModel>& agreements,
                         const std::vector<PaymentModel>& payments);
// Whether any payment is stored under the contract's agreements: such a contract is terminated, never deleted.
bool hasPaymentHistory(const ContractModel& contract, const std::vector<AgreementModel>& agreements,
                       const std::vector<PaymentModel>& payments);
bool isFullyPaid(const ContractModel& contract, std::int64_t paidCycles);
ContractHistoryRow buildContractRow(const ContractModel& contract, const std::vector<AgreementModel>& agreements,
                                    const std::vector<PaymentModel>& payments);

}  // namespace tenvora
