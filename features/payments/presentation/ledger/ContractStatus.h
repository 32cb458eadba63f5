#pragma once
#include <QString>

#include <optional>

#include "core/foundation/DateTime.h"

namespace tenvora {

// The chip beside a contract's number.
enum class ContractStatus { none, actionRequired, finished, terminated };

// Open: action required once the paid cycles reach a known duration. Ended: finished when paid for the
// duration or one cycle more, else terminated.
ContractStatus contractStatusOf(bool open, long long paidCycles, int durationMonths,
                                const std::optional<DateTime>& contractEndedOn);

// "Jan 5, 2023 - Mar 5, 2023", or "Jan, 2023 - 2024" when both dates fall in months of the same name.
QString contractPeriodText(const DateTime& startDate, const DateTime& endDate);

}  // namespace tenvora
