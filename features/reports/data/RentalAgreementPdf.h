#pragma once
#include <QByteArray>
#include <QString>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "features/reports/data/ReportPdfParts.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

// A residential lease agreement for the contract and its rent terms. Rent and fees are written
// in `currencyCode` as stored.
Result<QByteArray> buildRentalAgreementPdf(const Agreement& agreement, const Contract& contract, const QString& currencyCode,
                                           const QString& landlordName, const QString& propertyText,
                                           const QString& tenantName, const Clock& clock, const PdfAssets& assets = {});

// "1st of every 1 month", "22nd of every 3 months".
QString dueDayText(int day, int cycleMonths);

}  // namespace tenvora
