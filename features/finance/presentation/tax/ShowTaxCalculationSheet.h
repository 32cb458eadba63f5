#pragma once
#include <QWidget>

#include <functional>
#include <vector>

#include "features/finance/presentation/tax/TaxCalculationScreen.h"

namespace tenvora {

class VisibleProperties;

// The reader the composition root installs: the settings' country and base currency and the
// currency lookup of the country data. Until then the screens use ET and an unknown currency.
void installTaxSettingsReader(TaxSettingsReader reader);
const TaxSettingsReader& taxSettingsReader();

// Shows the tax screen in the shared sheet on a transparent background and returns at once. The
// callback receives the report data after the sheet has closed; without one "generatePDF" is hidden.
// Returns the screen, which lives as long as its sheet.
TaxCalculationScreen* showTaxCalculationSheet(QWidget* context, const DateTime& yearDate,
                                              std::vector<Payment> payments, std::vector<PropertyLog> logs,
                                              std::function<void(const TaxReportData&)> onGenerateReport = {});

// The reminders page's yearly entry: the page's payments and the user's expense logs of the local store. When the
// logs cannot be read, an error toast says so instead and no screen opens (null).
TaxCalculationScreen* openYearlyTaxSheet(QWidget* context, const DateTime& yearDate, std::vector<Payment> payments,
                                         const VisibleProperties& visible,
                                         std::function<void(const TaxReportData&)> onGenerateReport = {});

}  // namespace tenvora
