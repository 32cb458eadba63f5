#pragma once
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/foundation/DateTime.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// The lease form's field keys the rules point at.
inline constexpr const char* kContractDurationField = "Contract Duration";
inline constexpr const char* kPaymentCycleField = "Payment Cycle";
inline constexpr const char* kContractStartDateField = "Contract Start Date";

struct LeaseValidationResult {
  bool isValid = true;
  std::optional<QString> message;  // translated, of the first failing rule
  std::optional<QString> fieldName;
  bool operator==(const LeaseValidationResult&) const = default;
};

// Whether a lease's start, length and cycle fit together and with the payments already recorded under
// `agreementId` (none for a new lease). `months` is the form's duration (0 when it gives an end date instead).
// The rules run in a fixed order and the first that fails decides; all compare calendar days.
class LeaseValidator {
 public:
  static constexpr int kMaxContractMonths = 60;

  static LeaseValidationResult validateLeaseConfiguration(const std::optional<std::string>& agreementId, int months,
                                                          const std::vector<PaymentModel>& payments,
                                                          const std::optional<DateTime>& endDate,
                                                          const DateTime& startDate, int paymentCycle,
                                                          const std::optional<DateTime>& savedStartDate);
};

}  // namespace tenvora
