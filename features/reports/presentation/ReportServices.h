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

// Units of `to` per unit of `from`; none when no rate can be had.
using ReportRateFunction = std::function<QCoro::Task<std::optional<double>>(QString from, QString to)>;

// What the report screens use of the rest of the application; the composition root fills it,
// tests replace parts of it.
struct ReportServices {
  std::shared_ptr<Clock> clock = systemClock();
  std::shared_ptr<ExportedFileOpener> opener = desktopFileOpener();
  std::function<QString()> displayCurrencyCode = [] { return QStringLiteral("ETB"); };
  std::function<QString()> baseCurrencyCode = [] { return QStringLiteral("ETB"); };
  ReportRateFunction rate{};
};
ReportServices& reportServices();

// The currency of one PDF: the display currency at one rate fetched now, or the base currency
// unconverted when no rate is to be had.
QCoro::Task<PdfMoney> pdfMoneyForDocument(QString displayCode);

// Runs an export task to its end whatever happens to the screen that started it.
void runDetached(QCoro::Task<> task);

}  // namespace tenvora
