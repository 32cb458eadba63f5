#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "features/lease/domain/LeaseModels.h"
#include "features/payments/domain/DueEntry.h"

namespace tenvora {

// The payment one recording sends: the adjusted amount and months once the user confirmed an adjustment,
// otherwise the agreement's full rent and cycle; the chosen date, else `now`. Ids are left to the repository.
PaymentModel buildRecordedPayment(const DueEntry& entry, const DateTime& now);

// Whether a cut cycle needs the adjustment sheet: the amounts differ by 0.1 or more (or are not numbers), or the
// months differ. Otherwise the full rent and cycle are recorded at once.
bool needsAdjustment(double standardAmount, std::int64_t standardMonths, double adjustedAmount,
                     std::int64_t adjustedMonths);

// The warning of a refused recording: title and description, seconds rounded up.
struct RecordWaitMessage {
  QString title;
  QString description;
};
RecordWaitMessage recordWaitMessage(std::int64_t millisLeft);

// The entry a contract's own panel starts from: paid cycles from its dated payments (unset counts one month),
// the due date that many months after `startDate`.
DueEntry panelEntry(const ContractModel& contract, const AgreementModel& agreement,
                    const std::vector<PaymentModel>& payments, const DateTime& startDate);

}  // namespace tenvora
