#pragma once
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// One due cycle of a running contract: the first unpaid month and what it costs.
struct DueEntry {
  DateTime dueDate;  // the start of the first unpaid month
  ContractModel contract;
  AgreementModel agreement;
  TenantModel tenant;  // first name "Tenant" when the ledger has none
  std::optional<std::string> propertyName;
  std::optional<PropertyType> propertyType;  // the contract's
  double amount = 0.0;                       // the rent of one full cycle
  std::optional<double> proRatedAmount;      // only when the contract's end cuts the cycle short
  std::optional<int> proRatedCycle;
  std::int64_t totalDurationPaidFor = 0;  // months paid so far
  int contractDuration = 0;               // months
  // Set by the recording flows on their copy of an entry, never by the schedule.
  std::optional<bool> isManualAdjustment;
  std::optional<DateTime> actualPayedDate;
  std::optional<std::string> durationBreakdown;

  bool operator==(const DueEntry&) const = default;
};

}  // namespace tenvora
