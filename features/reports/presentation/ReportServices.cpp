/*
 * Holds the one set of services shared by the report screens, and starts their background tasks.
 */
#include "features/reports/presentation/ReportServices.h"

#include <QCoreApplication>

namespace tenvora {

ReportServices& reportServices() {
  static ReportServices services;
  return services;
}

PdfMoney pdfMoneyForDocument() {
  const auto& base = reportServices().baseCurrencyCode;
  // A missing provider and an empty code both lead to ETB.
  const QString code = base ? base() : QString();
  return PdfMoney{code.isEmpty() ? QStringLiteral("ETB") : code};
}

// Tied to the application object, so a closing screen does not end the task.
void runDetached(QCoro::Task<> task) { QCoro::connect(std::move(task), QCoreApplication::instance(), [] {}); }

}  // namespace tenvora
