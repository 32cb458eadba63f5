#pragma once
#include <QByteArray>
#include <QString>

#include "core/foundation/Clock.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"
#include "features/reports/data/ReportPdfParts.h"

namespace tenvora {

// The yearly tax estimate over the tax screen's report map (ordered JSON). A key that is missing
// or null takes its default; a value of the wrong kind fails with an error naming the key.
// Amounts are written as computed, in `currencyCode`.
Result<QByteArray> buildTaxReportPdf(const QString& currencyCode, const DateTime& yearDate, const Json& data,
                                     const Clock& clock, const PdfAssets& assets = {});

// The text with its first character in upper case.
QString capitalizeFirst(const QString& text);

}  // namespace tenvora
