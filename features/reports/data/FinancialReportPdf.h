#pragma once
#include <QByteArray>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "core/pdf/PdfDocument.h"
#include "features/reports/data/ReportPdfParts.h"
#include "features/reports/domain/FinancialReportRows.h"

namespace tenvora {

// The monthly or yearly financial report: summary cards, collected payments by month and
// location, expenses by unit, or the no-activity block. `progress` hears each written page and may
// stop the document.
Result<QByteArray> buildFinancialReportPdf(const ReportRecords& records, const ReportPeriod& period, const PdfMoney& money,
                                           const Clock& clock, const PdfAssets& assets = {},
                                           const PdfPageProgress& progress = {});

}  // namespace tenvora
