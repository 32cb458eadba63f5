#pragma once
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "core/foundation/Json.h"
#include "core/foundation/Result.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

// The tax screen's report callback: builds the tax report in the base currency and saves it as
// "Tax_Report_<year>" into "General". A failed build or save shows an error toast over the opener
// while it is shown; a failed build writes no file. Returns the saved path.
QCoro::Task<Result<QString>> exportTaxReportPdf(QWidget* opener, DateTime yearDate, Json reportData);

// Builds the unit's rental agreement and saves it under "rental_agreement" in the tenant's folder
// of the contract's start year. Failures go back to the caller, which shows them.
QCoro::Task<Result<QString>> saveRentalAgreement(QWidget* context, Agreement agreement, Contract contract,
                                                 QString landlordName, QString propertyText, QString tenantName);

}  // namespace tenvora
