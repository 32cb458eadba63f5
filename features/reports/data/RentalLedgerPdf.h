#pragma once
#include <QByteArray>

#include <optional>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "core/pdf/PdfDocument.h"
#include "features/reports/data/ReportPdfParts.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

// The ledger of the records' contracts (in their order), each starting a page run: summary,
// cards, cycle table and the unit's expenses. The contracts are numbered count minus position,
// or with `singleNumber` when one contract is printed alone. `progress` hears each written page and
// may stop the document.
Result<QByteArray> buildRentalLedgerPdf(const ReportRecords& records, const PdfMoney& money, const Clock& clock,
                                        std::optional<int> singleNumber = std::nullopt, const PdfAssets& assets = {},
                                        const PdfPageProgress& progress = {});

}  // namespace tenvora
