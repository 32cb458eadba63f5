#pragma once
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// Whether the dated payments cover the contract: its months reached, or the start moved by the paid months at
// or after its end. A payment without its months counts one.
bool isContractFullyPaid(const ContractModel& contract, const std::vector<PaymentModel>& payments);

// The renewal sheet's choice of the new start.
struct RenewalStartChoice {
  DateTime selected;
  DateTime dayAfter;  // the old end plus one calendar day, its time of day kept
  bool dayAfterSelected = true;
  bool todaySelected = false;
  bool operator==(const RenewalStartChoice&) const = default;
};
// Starts on the day after the old end (now when the contract has none).
RenewalStartChoice initialRenewalChoice(const ContractModel& contract, const DateTime& now);
RenewalStartChoice chooseDayAfter(const RenewalStartChoice& choice, const DateTime& now);
RenewalStartChoice chooseToday(const RenewalStartChoice& choice, const DateTime& now);
RenewalStartChoice pickRenewalDate(const RenewalStartChoice& choice, const DateTime& picked, const DateTime& now);

// The successor of a renewed contract: same tenant, unit, type and period flag, from `start` for the old
// contract's number of months; and its agreement with the old cycle and rent. Everything else unset.
ContractModel renewedContract(const ContractModel& old, const DateTime& start);
AgreementModel renewedAgreement(const AgreementModel& old);
// A new length counted from the start (the duration flag on), or a new end date (the flag off).
ContractModel extendedContract(const ContractModel& contract, int months);
ContractModel reDatedContract(const ContractModel& contract, const DateTime& endDate);

// The arguments of the unit's tab view opening a blank lease on its tenant tab.
struct NewLeaseArguments {
  std::optional<std::string> propertyId;
  std::optional<PropertyType> propertyType;
  ContractModel contract;  // starts now, period given by end date
  AgreementModel agreement;
  PaymentModel payment;
  int initialTab = 1;
  bool operator==(const NewLeaseArguments&) const = default;
};
NewLeaseArguments newLeaseArguments(const ContractModel& contract, const DateTime& now);

// "The contract duration has been fulfilled (12 Months). Please choose an action." in the current language;
// without months the parenthesis is left out.
QString completionSentence(int durationMonths);

}  // namespace tenvora
