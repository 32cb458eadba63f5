#pragma once
#include <QString>
#include <QWidget>

#include <QCoroTask>
#include <functional>
#include <string>

#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

class ExportSheetPanel;

// What the ledger page hands to its export: the page's property, its lists (contracts newest
// start first), its property-name lookup and the contract of the card.
struct LedgerExportRequest {
  std::string pagePropertyId;
  ReportRecords records;
  std::function<QString(const std::string&)> propertyNameFor;
  Contract contract;
};

// The sheet of PDF and workbook choices, each for this contract or all of the page's.
void showLedgerExportOptions(QWidget* context, LedgerExportRequest request);
// Its panel; a choice calls onChoice(pdf, allContracts).
ExportSheetPanel* buildLedgerExportPanel(const LedgerExportRequest& request,
                                         std::function<void(bool pdf, bool allContracts)> onChoice);
// Builds and saves the chosen document; a failure shows an error toast over the screen while shown.
QCoro::Task<> runLedgerExport(QWidget* context, LedgerExportRequest request, bool pdf, bool allContracts);

// First and last name of the contract's tenant among the page's tenants, or the text of "tenantName".
QString tenantNameOf(const ReportRecords& records, const Contract& contract);

}  // namespace tenvora
