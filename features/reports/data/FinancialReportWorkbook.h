#pragma once
#include <QByteArray>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "features/reports/domain/FinancialReportRows.h"

namespace tenvora {

// The monthly or yearly financial report as sheets: summary, pending expenses, due payments, and
// one sheet per month with payments beside resolved expenses. Amounts are plain stored numbers.
Result<QByteArray> buildFinancialReportWorkbook(const ReportRecords& records, const ReportPeriod& period,
                                                const Clock& clock);

}  // namespace tenvora
