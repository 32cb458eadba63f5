#include "features/reports/presentation/ReportServices.h"

#include <QCoreApplication>

namespace tenvora {

ReportServices& reportServices() {
  static ReportServices services;
  return services;
}

QCoro::Task<PdfMoney> pdfMoneyForDocument(QString displayCode) {
  const ReportServices services = reportServices();
  const QString base = services.baseCurrencyCode ? services.baseCurrencyCode() : QStringLiteral("ETB");
  if (displayCode.isEmpty() || displayCode == base) co_return PdfMoney{base, 1};
  std::optional<double> rate;
  if (services.rate) rate = co_await services.rate(base, displayCode);
  if (!rate || *rate <= 0) co_return PdfMoney{base, 1};
  co_return PdfMoney{displayCode, *rate};
}

void runDetached(QCoro::Task<> task) { QCoro::connect(std::move(task), QCoreApplication::instance(), [] {}); }

}  // namespace tenvora
