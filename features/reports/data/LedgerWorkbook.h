#pragma once
#include <QByteArray>

#include <optional>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

// The ledger of the records' contracts as three sheets: summary, income and expenses, pending
// expenses. Amounts are plain numbers as stored; dates are texts in the active calendar.
Result<QByteArray> buildLedgerWorkbook(const ReportRecords& records, const Clock& clock,
                                       std::optional<int> singleNumber = std::nullopt);

}  // namespace tenvora
