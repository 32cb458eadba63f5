#pragma once
#include <QString>
#include <QWidget>

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/Clock.h"
#include "core/platform/ExportedFileOpener.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

// What the report screens use of the rest of the application; the composition root fills it,
// tests replace parts of it.
struct ReportServices {
  std::shared_ptr<Clock> clock = systemClock();
  std::shared_ptr<ExportedFileOpener> opener = desktopFileOpener();
  std::function<QString()> baseCurrencyCode = [] { return QStringLiteral("ETB"); };
};
ReportServices& reportServices();

// The currency of one PDF: the base currency, whatever the display currency (no rate is fetched).
PdfMoney pdfMoneyForDocument();

// Runs an export task to its end whatever happens to the screen that started it.
void runDetached(QCoro::Task<> task);

}  // namespace tenvora
