#pragma once
#include <QByteArray>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "features/reports/data/ReportPdfParts.h"
#include "features/reports/domain/FinancialReportRows.h"

namespace tenvora {

// The monthly or yearly financial report: summary cards, collected payments by month and
// location, expenses by unit, or the no-activity block.
Result<QByteArray> buildFinancialReportPdf(const ReportRecords& records, const ReportPeriod& period, const PdfMoney& money,
                                           const Clock& clock, const PdfAssets& assets = {});

}  // namespace tenvora
