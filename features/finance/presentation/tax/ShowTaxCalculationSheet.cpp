/*
 * Opens the tax screen in a bottom sheet and keeps the settings reader that such screens use. The
 * reader should be installed before the first sheet opens, as each new screen takes whatever is
 * installed at that moment. The yearly entry point first reads the expense logs from the local
 * store, then goes through the same function as callers that bring their own logs.
 */
#include "features/finance/presentation/tax/ShowTaxCalculationSheet.h"

#include "core/ui/messages/ToastView.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "features/finance/data/tax/TaxLocalRecords.h"

namespace tenvora {
namespace {
// A static inside the function is built on first use, so it does not depend on the start-up order
// of other globals. The defaults give an empty base currency and find no currency for any code.
TaxSettingsReader& installedReader() {
  static TaxSettingsReader reader{.selectedCountryCode = [] { return std::string("ET"); },
                                  .baseCurrencyCode = [] { return std::string(); },
                                  .findCurrency = [](const std::string&) { return std::optional<CurrencyInfo>(); }};
  return reader;
}
}  // namespace

void installTaxSettingsReader(TaxSettingsReader reader) { installedReader() = std::move(reader); }

// The reference is to the one stored reader, so a later install changes what it shows.
const TaxSettingsReader& taxSettingsReader() { return installedReader(); }

TaxCalculationScreen* showTaxCalculationSheet(QWidget* context, const DateTime& yearDate, std::vector<Payment> payments,
                                              std::vector<PropertyLog> logs,
                                              std::function<void(const TaxReportData&)> onGenerateReport) {
  auto* screen = new TaxCalculationScreen({.yearDate = yearDate,
                                           .payments = std::move(payments),
                                           .propertyLogs = std::move(logs),
                                           .onGenerateReport = std::move(onGenerateReport),
                                           .settings = taxSettingsReader()});
  // Not awaited: the sheet runs on its own, the report goes through the callback.
  showAppBottomSheet(screen, context, {.backgroundColor = QColor(Qt::transparent)});
  return screen;
}

TaxCalculationScreen* openYearlyTaxSheet(QWidget* context, const DateTime& yearDate, std::vector<Payment> payments,
                                         const VisibleProperties& visible,
                                         std::function<void(const TaxReportData&)> onGenerateReport) {
  // Read before anything is built, so a failure leaves no half-made screen behind; callers must
  // expect null.
  auto logs = localExpenseLogs(visible);
  if (!logs) {
    // No sheet of "0" expenses: the figures would be taken for true.
    showToast(context, QString::fromStdString(logs.failure().message), {.isError = true});
    return nullptr;
  }
  // The logs are moved out of the result, which must not be read after this.
  return showTaxCalculationSheet(context, yearDate, std::move(payments), std::move(logs).value(),
                                 std::move(onGenerateReport));
}

}  // namespace tenvora
